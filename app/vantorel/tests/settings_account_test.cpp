// The settings' Account tab: the stored account's status, and sign-out, including a stored account that
// cannot be deleted.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>

#include "account_client/token_store.hpp"
#include "account_test_support.hpp"
#include "handlers/settings_handlers.hpp"
#include "log_lines.hpp"
#include "settings_test_support.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::settings::SettingsTab;
using vantorel::shell::RootView;
using vantorel::testing::SettingsHost;
using vantorel_core::Language;
using vantorel::testing::token_with;

enum class Stored { None, WithEmail, WithoutEmail };

void store_account(SettingsHost& s, Stored stored) {
    if (stored == Stored::None) return;
    const std::string claims = stored == Stored::WithEmail ? R"({"sub":"u1","email":"kim@example.test"})"
                                                           : R"({"sub":"u1"})";
    ASSERT_TRUE(account_client::save_account(s.view().account,
                                             {token_with(claims), "refresh-secret", account_client::kNeverExpires, "u1"}));
    s.w().window().refresh();
    s.w().run_until_idle();
}

account_client::SignInState sign_in_state(SettingsHost& s) {
    auto slot = s.view().signin_status;
    std::lock_guard lock(slot->mutex);
    return slot->state;
}

void start_pending_sign_in(SettingsHost& s) {
    auto slot = s.view().signin_status;
    std::lock_guard lock(slot->mutex);
    slot->state = {"pending", "QWER-7788", "https://example.test/device", "", true};
}

TEST(SettingsAccount, TheStatusFollowsTheStoredAccount) {
    struct Case {
        const char* name;
        Stored stored;
        Language language;
        const char* status;
        const char* logout;  // nullptr: no button
    };
    const Case cases[] = {
        {"e-mail", Stored::WithEmail, Language::English, "Signed in: kim@example.test", "Log out"},
        {"no e-mail claim", Stored::WithoutEmail, Language::English, "Signed in: (account)", "Log out"},
        {"no account", Stored::None, Language::English, "Not signed in", nullptr},
        {"Korean, e-mail", Stored::WithEmail, Language::Korean, "로그인됨: kim@example.test", "로그아웃"},
        {"Korean, no account", Stored::None, Language::Korean, "로그인 안 됨", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsHost s(SettingsTab::Connect);
        s.set([&](RootView& v) { v.language = c.language; });
        store_account(s, c.stored);
        EXPECT_EQ(s.w().element({"account-status"}).text, c.status);
        EXPECT_FALSE(s.w().find_text(c.language == Language::Korean ? "계정" : "Account").empty());
        ASSERT_EQ(s.shows("logout"), c.logout != nullptr);
        if (c.logout) {
            EXPECT_EQ(s.w().element({"logout"}).text, c.logout);
        }
    }
}

TEST(SettingsAccount, LogOutDeletesTheAccountAndEmptiesTheSignInState) {
    for (bool already_gone : {false, true}) {
        SCOPED_TRACE(already_gone ? "file removed by another window first" : "file present");
        SettingsHost s(SettingsTab::Connect);
        store_account(s, Stored::WithEmail);
        start_pending_sign_in(s);
        const std::filesystem::path file = s.view().account.account_path;
        if (already_gone) {
            std::filesystem::remove(file);
            // Another window's sign-out shows at the next draw: the tab offers no log-out any more, and
            // the window's own sign-out finds the file gone and still empties its state.
            s.set([](RootView&) {});
            EXPECT_FALSE(s.shows("logout"));
            s.set([](RootView& v) { vantorel::handlers::sign_out(v); });
        } else {
            s.click("logout");
        }
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_FALSE(s.view().signed_in);
        const account_client::SignInState state = sign_in_state(s);
        EXPECT_EQ(state.status, "");
        EXPECT_EQ(state.user_code, "");
        EXPECT_EQ(state.verify_url, "");
        EXPECT_FALSE(state.running);
        EXPECT_TRUE(s.view().settings_open);
        EXPECT_EQ(s.view().settings_tab, 3);
        EXPECT_EQ(s.w().element({"account-status"}).text, "Not signed in");
        EXPECT_FALSE(s.shows("logout"));
        EXPECT_TRUE(s.view().toast.empty());
    }
}

TEST(SettingsAccount, AnAccountThatCannotBeDeletedKeepsTheWindowSignedIn) {
    vantorel::testing::LogLines log;
    SettingsHost s(SettingsTab::Connect);
    // The client's record cache does not run out while the test looks at the tab.
    const auto frozen = std::chrono::steady_clock::now();
    s.set([&](RootView& v) { v.account.monotonic_now = [frozen] { return frozen; }; });
    store_account(s, Stored::WithEmail);
    start_pending_sign_in(s);
    // A non-empty folder in the file's place cannot be removed (the tests may run as root, so a permission
    // would not stop the deletion).
    const std::filesystem::path file = s.view().account.account_path;
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "inside");
    // The tab reads the folder as no account at its next draw, so the window's sign-out is asked directly.
    s.set([](RootView& v) { vantorel::handlers::sign_out(v); });

    EXPECT_TRUE(s.view().signed_in);
    EXPECT_EQ(sign_in_state(s).user_code, "QWER-7788") << "the sign-in state is left alone";
    EXPECT_TRUE(std::filesystem::exists(file / "inside"));
    EXPECT_EQ(s.view().toast, "Couldn't delete account.json: Directory not empty (os error 39)");
    EXPECT_GT(s.view().toast_frames, 0u);
    const std::vector<std::string> warnings = log.containing(file.string());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Directory not empty"), std::string::npos);
    EXPECT_EQ(warnings[0].find("refresh-secret"), std::string::npos);
    EXPECT_TRUE(s.view().settings_open);
}

}  // namespace
