// The sign-in screen drawn in a root view's window: what each sign-in state shows, the two links, a full
// device-code sign-in against a loopback account service, the step that turns an approval into a signed-in
// window, and the agent's access-token hook.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "account/agent_access_token.hpp"
#include "account_client/token_store.hpp"
#include "account_test_support.hpp"
#include "agent/turn/turn_services.hpp"
#include "frame/sign_in_screen.hpp"
#include "root_view_host.hpp"
#include "style/theme_color.hpp"
#include "testing/http_server.hpp"
#include "testing/reference_picture.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widget_test_support.hpp"

namespace {

namespace ui = platform::ui;
using account_client::SignInCause;
using account_client::SignInFailure;
using account_client::SignInState;
using testing_support::HttpServer;
using testing_support::ScriptedResponse;
using vantorel::frame::theme_color;
using vantorel::shell::RootView;
using vantorel::testing::change;
using vantorel::testing::RootViewHost;
using vantorel::testing::token_with;

// Draws the sign-in screen as the single child of a full-size box, so that the tests meet none of
// the window's other content.
RootViewHost::ViewRender screen() {
    return [](RootView& v, ui::Context<RootView>& cx, ui::Window&) {
        return ui::div().relative_position().size_full().child(vantorel::account::render_login_screen(v, cx));
    };
}

// The slot is shared with the sign-in flow's thread, hence the lock. It is released when the
// lambda ends, before run_until_idle, so work done there can take the mutex. Running to idle lets
// the window draw the new state before a test looks up elements.
void set_state(RootViewHost::Shown& shown, SignInState state) {
    change(shown.view, [&](RootView& v) {
        std::lock_guard lock(v.signin_status->mutex);
        v.signin_status->state = state;
    });
    shown.window->run_until_idle();
}

// Returns a copy made while the lock is held, so the fields belong together even if a flow is
// still writing.
SignInState read_state(RootViewHost::Shown& shown) {
    auto slot = shown.view.read().signin_status;
    std::lock_guard lock(slot->mutex);
    return slot->state;
}

// An absent element is an ordinary answer here, so tests can check that something is not on the
// screen.
bool shows(RootViewHost::Shown& shown, const char* id) { return !shown.window->find({id}).empty(); }

// Installs a no-op wait between polls for one test.
struct NoWaitHooks {
    // The hooks are shared by the whole process and not tied to a window, so the object has to
    // live until the flow under test has ended.
    NoWaitHooks() { vantorel::account::install_sign_in_hooks({.sleep = [](std::chrono::seconds) {}}); }
    // Puts back hooks with nothing set, so the no-op wait does not carry over to later tests in
    // the same process.
    ~NoWaitHooks() { vantorel::account::install_sign_in_hooks({}); }
};

// The code box and the sign-in button exclude each other: a row with a code expects no button, and
// a row without one expects it.
TEST(SignInScreen, EachStateShowsItsOwnForm) {
    struct Case {
        const char* name;
        // Filled in the order status, user code, address, message, running, failure and cause;
        // what a row leaves out keeps its default.
        SignInState state;
        const char* code;  // nullptr: no code box
        bool link;
        const char* message;  // nullptr: no message line
    };
    // While pending, an empty code gives the waiting text and an empty address drops the link. The
    // failed and approved rows carry a code or an address on purpose: neither may show outside the
    // starting and pending forms.
    const std::vector<Case> cases = {
        {"new window", {}, nullptr, false, nullptr},
        {"starting", {"starting", "", "", "", true}, "Getting a code…", false, nullptr},
        {"pending", {"pending", "ABCD-1234", "https://example.test/verify", "", true}, "ABCD-1234", true, nullptr},
        {"pending without code", {"pending", "", "https://example.test/verify", "", true}, "Getting a code…", true,
         nullptr},
        {"pending without address", {"pending", "WXYZ", "", "", true}, "WXYZ", false, nullptr},
        {"failed",
         {"failed", "OLD", "https://example.test/v", "billing disabled", false, SignInFailure::Start},
         nullptr, false, "Couldn't start sign-in: billing disabled"},
        {"approved", {"approved", "C", "https://example.test/v", "", false}, nullptr, false, nullptr},
        // Only the status chooses the form: a running flag does not.
        {"failed while running", {"failed", "", "", "x", true, SignInFailure::Poll}, nullptr, false,
         "Sign-in check failed: x"},
    };
    RootViewHost host;
    // One window goes through all the rows, so a state must also remove what the one before it
    // drew, such as the code box when "failed" follows "pending".
    auto shown = host.show_first(screen());
    for (const Case& c : cases) {
        set_state(shown, c.state);
        EXPECT_TRUE(shows(shown, "login-screen")) << c.name;
        EXPECT_EQ(shows(shown, "login-code"), c.code != nullptr) << c.name;
        // A row without a code has no such element to read, so the text is compared just for rows
        // that expect one.
        if (c.code) {
            EXPECT_EQ(shown.window->element({"login-code"}).text, c.code) << c.name;
        }
        EXPECT_EQ(shows(shown, "verify-url"), c.link) << c.name;
        EXPECT_EQ(shows(shown, "login-btn"), c.code == nullptr) << c.name;
        EXPECT_EQ(shows(shown, "login-message"), c.message != nullptr) << c.name;
        if (c.message) {
            const ui::ElementInfo message = shown.window->element({"login-message"});
            EXPECT_EQ(message.text, c.message) << c.name;
            EXPECT_EQ(message.text_color, theme_color(16)) << c.name;
        }
    }
}

TEST(SignInScreen, TextsFollowTheWindowLanguage) {
    RootViewHost host;
    auto shown = host.show_first(screen());
    for (vantorel_core::Language language : {vantorel_core::Language::English, vantorel_core::Language::Korean}) {
        // The language is changed first; set_state then runs the window to idle, so the texts read
        // below are drawn in the new language.
        change(shown.view, [&](RootView& v) { v.language = language; });
        // The button and the link belong to different forms, so two states are needed per
        // language: an empty one for the button and a pending one with an address for the link.
        set_state(shown, {});
        EXPECT_EQ(shown.window->element({"login-btn"}).text, vantorel_core::i18n_lookup(language, "login.cta"));
        set_state(shown, {"pending", "C", "https://example.test/v", "", true});
        EXPECT_EQ(shown.window->element({"verify-url"}).text, vantorel_core::i18n_lookup(language, "login.reopen"));
    }
}

// The failure line is the window's language around the cause's own text, which stays as it came.
TEST(SignInScreen, TheFailureLineIsInTheWindowLanguageWithTheCauseKept) {
    using vantorel_core::Language;
    // The failure picks the opening words and the cause picks a fixed text after them. With
    // RequestFailed the message follows in parentheses, as in "(HTTP 503)". A missing code or
    // token has no message and adds no parentheses. Without a cause the message itself follows the
    // opening, as "expired" does in the German row.
    const struct {
        Language language;
        SignInState state;
        const char* line;
    } cases[] = {
        {Language::English,
         {"failed", "", "", "Could not resolve host: billing.invalid", false, SignInFailure::Start,
          SignInCause::RequestFailed},
         "Couldn't start sign-in: the billing server request failed (Could not resolve host: billing.invalid)"},
        {Language::Korean,
         {"failed", "", "", "Could not resolve host: billing.invalid", false, SignInFailure::Start,
          SignInCause::RequestFailed},
         "로그인 시작 실패: 빌링 서버 요청 실패 (Could not resolve host: billing.invalid)"},
        {Language::English, {"failed", "", "", "", false, SignInFailure::Start, SignInCause::NoDeviceCode},
         "Couldn't start sign-in: no deviceCode in the answer"},
        {Language::Korean, {"failed", "", "", "", false, SignInFailure::Start, SignInCause::NoDeviceCode},
         "로그인 시작 실패: deviceCode 누락"},
        {Language::German, {"failed", "", "", "expired", false, SignInFailure::Approval},
         "Freigabe fehlgeschlagen: expired"},
        {Language::Korean, {"failed", "", "", "", false, SignInFailure::Poll, SignInCause::NoAccessToken},
         "폴링 오류: accessToken 누락"},
        {Language::French, {"failed", "", "", "HTTP 503", false, SignInFailure::Poll, SignInCause::RequestFailed},
         "Échec de la vérification de connexion : la requête au serveur de facturation a échoué (HTTP 503)"},
    };
    RootViewHost host;
    auto shown = host.show_first(screen());
    for (const auto& c : cases) {
        // Language before state, because set_state is what brings the window to idle and the line
        // up to date.
        change(shown.view, [&](RootView& v) { v.language = c.language; });
        set_state(shown, c.state);
        EXPECT_EQ(shown.window->element({"login-message"}).text, c.line);
    }
}

TEST(SignInScreen, TheOverlayTakesThePointerFromTheWindowUnderIt) {
    RootViewHost host;
    int behind_clicks = 0;
    // The overlay is the second child and so lies above the clickable box, which is where it has
    // to stop the click.
    auto shown = host.show_first([&](RootView& v, ui::Context<RootView>& cx, ui::Window&) {
        return ui::div()
            .relative_position()
            .size_full()
            .child(ui::div().id("behind").size(ui::px(80)).on_click(
                [&](const ui::ClickEvent&, ui::Window&) { ++behind_clicks; }))
            .child(vantorel::account::render_login_screen(v, cx));
    });
    // The point lies inside the 80 pixel box in the window's corner. If the overlay let the click
    // through, the count would be 1.
    shown.window->click(ui::Point{10, 10});
    EXPECT_EQ(behind_clicks, 0);
}

TEST(SignInScreen, AClickWithoutAnAccountServiceFailsAtOnceAndSendsNothing) {
    RootViewHost host;  // its account service is the empty base address
    auto shown = host.show_first(screen());
    // Opening the window may have started threads already, so the click is measured against this
    // count.
    const int threads_before = host.calls().threads_started;
    // Leaves a code, an address and an older message behind. The checks below show that the click
    // clears the first two and replaces the third.
    set_state(shown, {"failed", "OLD", "https://example.test/v", "older failure", false});
    shown.window->click({"login-btn"});
    shown.window->run_until_idle();
    // The click starts one thread even without a service; what must not happen is a page being
    // opened, which the last check covers.
    EXPECT_EQ(host.calls().threads_started, threads_before + 1);
    const SignInState state = read_state(shown);
    EXPECT_EQ(state.status, "failed");
    EXPECT_EQ(state.message, "billing disabled");
    EXPECT_EQ(state.failure, SignInFailure::Start);
    // The flag has to be cleared on failure too: while it is set, a click on the button starts
    // nothing.
    EXPECT_FALSE(state.running);
    EXPECT_TRUE(state.user_code.empty());
    EXPECT_TRUE(state.verify_url.empty());
    EXPECT_EQ(shown.window->element({"login-message"}).text, "Couldn't start sign-in: billing disabled");
    EXPECT_TRUE(host.backend().fake_services().opened_urls.empty());
}

TEST(SignInScreen, AClickWhileAFlowRunsStartsNothing) {
    RootViewHost host;
    auto shown = host.show_first(screen());
    // Taken after the window is shown, so that threads started while opening it do not count.
    const int threads_before = host.calls().threads_started;
    // A form with the button while a flow still runs (its status was written before `running` was cleared).
    set_state(shown, {"failed", "", "", "still running", true});
    // The status is "failed", so the button is there and the click does reach it; the running flag
    // alone holds the flow back.
    shown.window->click({"login-btn"});
    shown.window->run_until_idle();
    EXPECT_EQ(host.calls().threads_started, threads_before);
    // The old message is still there, so the ignored click did not reset the state either.
    EXPECT_EQ(read_state(shown).message, "still running");
    EXPECT_EQ(read_state(shown).status, "failed");
}

TEST(SignInScreen, TheClickStartsTheFlowWithTheStartingState) {
    RootViewHost host;
    host.use_account_service("http://127.0.0.1:9");
    std::vector<SignInState> seen;
    // Dropping the function freezes the state as the click itself left it. With a flow that runs,
    // the state would have moved on by the time the test reads it.
    host.services().start_thread = [&](std::function<void()>) {};  // the flow never runs
    // The changed services are installed before the window opens, so the click in it meets the
    // replaced start_thread.
    host.install();
    auto shown = host.show_first(screen());
    // Sets the fields that a new attempt must reset: failure, code and address. The leftover cause
    // must not show in the new form either.
    set_state(shown, {"failed", "OLD", "https://example.test/v", "", false, SignInFailure::Start,
                      SignInCause::NoDeviceCode});
    shown.window->click({"login-btn"});
    shown.window->run_until_idle();
    const SignInState state = read_state(shown);
    EXPECT_EQ(state.status, "starting");
    EXPECT_EQ(state.failure, SignInFailure::None);
    // Set by the click and not by the flow, which never runs here. A second click before the
    // thread gets going therefore finds the flag set and starts nothing.
    EXPECT_TRUE(state.running);
    EXPECT_TRUE(state.message.empty());
    EXPECT_TRUE(state.user_code.empty());
    EXPECT_TRUE(state.verify_url.empty());
    // The next frame shows the waiting form at once.
    EXPECT_EQ(shown.window->element({"login-code"}).text, "Getting a code…");
    EXPECT_FALSE(shows(shown, "login-message"));
}

// The address comes from the account service's answer, so its scheme is checked before it is
// opened: http and https pass, file and javascript do not. In either case the flow stays pending
// and no thread is started.
TEST(SignInScreen, TheLinkOpensOnlyWebAddressesAndLeavesTheFlowAlone) {
    struct Case {
        std::string address;
        std::vector<std::string> opened;
    };
    const std::vector<Case> cases = {
        {"https://example.test/verify?c=1", {"https://example.test/verify?c=1"}},
        {"http://127.0.0.1:8080/verify", {"http://127.0.0.1:8080/verify"}},
        // Addresses that are not web pages are never handed to the desktop.
        {"file:///etc/passwd", {}},
        {"javascript:alert(1)", {}},
    };
    for (const Case& c : cases) {
        // A new host per row, so opened_urls holds what this row's click opened and nothing from
        // the row before.
        RootViewHost host;
        auto shown = host.show_first(screen());
        set_state(shown, {"pending", "CODE", c.address, "", true});
        // The link is there for a refused address as well, so the click lands on it and the
        // refusal happens in its handler.
        const ui::Point link = shown.window->center_of({"verify-url"});
        const int threads_before = host.calls().threads_started;
        shown.window->click(link);
        shown.window->run_until_idle();
        EXPECT_EQ(host.backend().fake_services().opened_urls, c.opened) << c.address;
        EXPECT_EQ(host.calls().threads_started, threads_before) << c.address;
        EXPECT_EQ(read_state(shown).status, "pending") << c.address;
        // The address itself is never shown.
        for (const ui::ElementInfo& info : shown.window->find({"login-card"}))
            EXPECT_EQ(info.text.find(c.address), std::string::npos) << c.address;
    }
}

TEST(SignInScreen, ASignInAgainstTheServiceSavesTheAccountAndOpensTheApprovalPageOnce) {
    // The service's answer asks for 2 seconds between polls; without the no-op the test would wait
    // that long in real time.
    NoWaitHooks no_wait;
    HttpServer server;
    // The token's exp claim is in seconds since 1970 and lies at the start of the year 2100, so
    // the token does not count as expired while the test runs.
    const std::string access = token_with(R"({"sub":"u-1","email":"a@example.test","exp":4102444800})");
    // The answers are used in the order they are queued: one for the start, two polls still
    // pending and one approved.
    server.enqueue(ScriptedResponse::with_body(
        200, R"({"deviceCode":"dev-1","userCode":"QWER-7788","verifyUrl":"https://example.test/device","intervalSec":2})"));
    server.enqueue(ScriptedResponse::with_body(200, R"({"status":"pending"})"));
    server.enqueue(ScriptedResponse::with_body(200, R"({"status":"pending"})"));
    server.enqueue(ScriptedResponse::with_body(
        200, R"({"status":"approved","accessToken":")" + access + R"(","refreshToken":"r-1"})"));
    RootViewHost host;
    // The service address is set before the window is shown, so the window's account client is
    // built with it.
    host.use_account_service(server.url());
    auto shown = host.show_first(screen());
    EXPECT_FALSE(shown.view.read().signed_in);

    shown.window->click({"login-btn"});
    // The checks below rely on the whole flow, with its polls and the saving of the account, being
    // over when this returns.
    shown.window->run_until_idle();

    const SignInState state = read_state(shown);
    EXPECT_EQ(state.status, "approved");
    EXPECT_EQ(state.user_code, "QWER-7788");
    EXPECT_FALSE(state.running);
    // A single entry although the flow polled three times: the page is opened for the code and not
    // again per poll.
    EXPECT_EQ(host.backend().fake_services().opened_urls, std::vector<std::string>{"https://example.test/device"});
    const auto requests = server.requests();
    // One start and three polls make four. The assertion stops the test before requests[3] is read
    // from a shorter list.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].target, "/auth/device/start");
    EXPECT_EQ(requests[3].target, "/auth/device/poll");
    // The flow itself has saved the account by now, before the window takes the approval. The step
    // below depends on that stored account.
    const auto stored = account_client::load_stored(shown.view.read().account);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->access, access);
    EXPECT_EQ(stored->refresh, "r-1");

    bool signed_in = false;
    // The approved status waits in the shared slot until this step takes it; signed_in was false
    // before the click and turns true here.
    shown.view.update([&](RootView& v, ui::Context<RootView>&) {
        signed_in = vantorel::account::take_approved_sign_in(v);
    });
    EXPECT_TRUE(signed_in);
    EXPECT_TRUE(shown.view.read().signed_in);
}

// The approval page the sign-in opens on its own thread: a browser that cannot be started shows in the window's
// toast, in the window's language, and the sign-in goes on (the code stays on the card to type by hand).
TEST(SignInScreen, ABrowserThatCannotBeStartedShowsInTheWindow) {
    NoWaitHooks no_wait;
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(
        200, R"({"deviceCode":"dev-1","userCode":"QWER-7788","verifyUrl":"https://example.test/device","intervalSec":2})"));
    // An expired answer ends the flow at the first poll, so one poll answer is enough for this
    // test.
    server.enqueue(ScriptedResponse::with_body(200, R"({"status":"expired"})"));
    RootViewHost host;
    host.use_account_service(server.url());
    // Set before the click, since the flow asks for the page as soon as it has the code.
    host.backend().fake_services().open_failure = "xdg-open failed (exit code 4)";
    auto shown = host.show_first(screen());
    // Fixed here because the toast is compared word for word below and its text depends on the
    // window's language.
    change(shown.view, [](RootView& v) { v.language = vantorel_core::Language::English; });

    shown.window->click({"login-btn"});
    shown.window->run_until_idle();

    // The fake services note the address even when the opening fails, which shows that the attempt
    // was made, and made once.
    EXPECT_EQ(host.backend().fake_services().opened_urls, std::vector<std::string>{"https://example.test/device"});
    EXPECT_EQ(shown.view.read().toast, "Can't open https://example.test/device: xdg-open failed (exit code 4)");
}

// Both halves are needed: the approved status and an account that can be read back. A stored
// account under another status, the empty one included, signs nobody in.
TEST(SignInScreen, AnApprovalCountsOnlyWithAStoredAccount) {
    struct Case {
        const char* status;
        bool stored;
        bool signed_in;
    };
    const std::vector<Case> cases = {
        {"approved", true, true},
        {"approved", false, false},  // the record cannot be read: the screen stays, a new click starts again
        {"pending", true, false},
        {"failed", true, false},
        {"", true, false},
    };
    for (const Case& c : cases) {
        // A new host per row, so an account saved for one row cannot make the row without one pass
        // as stored.
        RootViewHost host;
        host.use_account_service("http://127.0.0.1:9");
        auto view = host.open_first();
        const account_client::AccountClient client = view.read().account;
        if (c.stored) {
            // The token never expires, so its age cannot be the reason for a refusal in the rows
            // that expect false.
            ASSERT_TRUE(account_client::save_account(client, {"a", "r", account_client::kNeverExpires, "u"}));
        }
        // Starts as true, so that a false result must have come from the call.
        bool result = true;
        view.update([&](RootView& v, ui::Context<RootView>&) {
            // Cleared first, so that a true flag after the call was set by the call and not left
            // from opening the window.
            v.signed_in = false;
            {
                // The inner block releases the lock before take_approved_sign_in, which looks at
                // the same slot; holding it across the call could block the test on its own lock.
                std::lock_guard lock(v.signin_status->mutex);
                v.signin_status->state.status = c.status;
            }
            result = vantorel::account::take_approved_sign_in(v);
        });
        EXPECT_EQ(result, c.signed_in) << c.status << " stored=" << c.stored;
        // The flag on the view must agree with the returned value, also when the step refuses.
        EXPECT_EQ(view.read().signed_in, c.signed_in) << c.status << " stored=" << c.stored;
    }
}

TEST(AgentAccessToken, TheAgentGetsTheStoredTokenOrNone) {
    testing_support::TempDir dir;
    // The turn services are shared by the whole process; this copy is put back at the end so that
    // later tests do not meet a hook tied to this test's client.
    const agent::TurnServices saved = agent::installed_turn_services();
    account_client::AccountClient client;
    client.base_url = "http://127.0.0.1:9";
    // Points into the temporary directory, where no account file exists yet; the first call of the
    // hook depends on that.
    client.account_path = dir / "vantorel" / "account.json";
    // The function captures the local client by reference, so the hook may be called only while
    // this test runs. The restore at the end removes it in time.
    vantorel::account::install_agent_access_token([&] { return client; });
    const auto& hook = agent::installed_turn_services().valid_access_token;
    ASSERT_TRUE(hook);
    // No stored account gives an empty optional, not an empty token or an error.
    EXPECT_EQ(hook(account_client::now_millis(), {}), std::nullopt);
    ASSERT_TRUE(account_client::save_account(client, {"tok-a", "r", account_client::kNeverExpires, "u"}));
    // The same hook now finds the token saved after it was installed, so the store is looked up at
    // the call and not once at installation.
    EXPECT_EQ(hook(account_client::now_millis(), {}), std::optional<std::string>("tok-a"));
    agent::install_turn_services(saved);
}

TEST(SignInScreen, PendingCardMatchesItsReferencePicture) {
    // The theme index set on the next line is global; the guard is created first so that it can
    // put the earlier theme back.
    vantorel::testing::ThemeGuard theme;
    vantorel_core::set_current_theme_index(0);
    RootViewHost host;
    // A fixed window size, because the comparison is made on pixels and the card's place depends
    // on the window.
    auto shown = host.show_first(screen(), {640, 420});
    // The card's texts are part of the picture, so the language is fixed along with the theme and
    // the size.
    change(shown.view, [](RootView& v) { v.language = vantorel_core::Language::English; });
    set_state(shown, {"pending", "QWER-7788", "https://example.test/device", "", true});
    // The reference comes from the fixtures, while the picture of this run has its path in the
    // build directory, so a run does not touch the stored reference.
    EXPECT_TRUE(testing_support::matches_reference_picture(
        shown.window->pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / "sign_in_pending.png",
        std::filesystem::path(VANTOREL_BINARY_DIR) / "sign_in_pending.actual.png"));
}

}  // namespace
