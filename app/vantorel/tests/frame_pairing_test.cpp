// Pairing a phone from the window, end to end: the sidebar's pairing button asks a loopback fake of the
// account service for a code through the window services' own request, and the window's update steps bring
// the answer into the pairing dialog: the code, or the failure with a button that asks again.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "account_client/account_client.hpp"
#include "account_client/token_store.hpp"
#include "frame_host.hpp"
#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;
using shell::RootView;
using testing_support::ScriptedResponse;

TEST(PairingEndToEnd, TheSidebarButtonShowsTheWaitingLineThenTheIssuedCodeOrTheFailure) {
    const struct {
        const char* name;
        int status;
        const char* body;
        const char* code;     // nullptr: the request fails
        const char* failure;  // the dialog's failure line in English
    } cases[] = {
        {"a code is issued", 200, R"({"code":"K7Q2XZ"})", "K7Q2XZ", nullptr},
        {"the service fails", 500, R"({"error":"down"})", nullptr,
         "Couldn't get a pairing code: the billing server request failed (HTTP 500)"},
        {"an answer without a code", 200, R"({"other":"K7Q2XZ"})", nullptr,
         "Couldn't get a pairing code: no code in the answer"},
        {"an empty code", 200, R"({"code":""})", nullptr, "Couldn't get a pairing code: no code in the answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameHost host;
        testing_support::HttpServer service;
        testing_support::ScopedEnv billing("VANTOREL_BILLING", service.url().c_str());
        testing_support::ScopedEnv fallback("BILLING_URL", nullptr);
        // A signed-in account whose access token does not run out during the test.
        ASSERT_TRUE(account_client::save_account(
            account_client::AccountClient::from_env(),
            account_client::Stored{"token-abc", "refresh", account_client::now_millis() + 3'600'000, {}}));
        service.enqueue(ScriptedResponse::with_body(c.status, c.body));
        host.set([](RootView& v) {
            v.left_panel_open = true;
            v.remote_access = false;
        });

        host.click("open-pair");
        EXPECT_TRUE(host.view().pair_dialog_open);
        EXPECT_TRUE(host.view().remote_access) << "pairing switches remote access on";
        const std::string waiting(vantorel_core::i18n_lookup(host.view().language, "pair.generating"));
        EXPECT_TRUE(host.shows_text(waiting)) << "the frame after the click waits for the code";
        ASSERT_EQ(service.request_count(), 1u);
        const auto request = service.requests()[0];
        EXPECT_EQ(request.target, "/relay/pair-code");
        EXPECT_EQ(request.header("authorization"), std::optional<std::string>("Bearer token-abc"));

        // A few update steps of 50 ms.
        host.backend->advance(host.app, std::chrono::milliseconds(200), std::chrono::milliseconds(10));
        if (c.code) {
            EXPECT_TRUE(host.shows_text(c.code));
            EXPECT_FALSE(host.shows_text(waiting));
            EXPECT_EQ(host.view().pair_code, c.code);
            EXPECT_FALSE(host.has("pair-retry"));
            continue;
        }
        EXPECT_FALSE(host.shows_text(waiting));
        EXPECT_TRUE(host.view().pair_code.empty());
        EXPECT_EQ(host.element("pair-failure").text, c.failure);
        EXPECT_TRUE(host.shows_text("Try again"));

        // "Try again" asks once more and waits again; this time a code comes.
        service.enqueue(ScriptedResponse::with_body(200, R"({"code":"RETRY1"})"));
        host.click("pair-retry");
        EXPECT_TRUE(host.shows_text(waiting));
        EXPECT_FALSE(host.has("pair-failure"));
        host.backend->advance(host.app, std::chrono::milliseconds(200), std::chrono::milliseconds(10));
        EXPECT_EQ(service.request_count(), 2u);
        EXPECT_TRUE(host.shows_text("RETRY1"));
        EXPECT_EQ(host.view().pair_code, "RETRY1");
    }
}

}  // namespace
}  // namespace vantorel::testing
