// A command-line agent's login error brought into the window end to end: the fixture Claude agent ends its
// turn with a 401 error, the window's update steps read the event, and the frame shows the login prompt.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

#include "agent/bridge/cli_session.hpp"
#include "engine_test_support.hpp"
#include "frame_host.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::testing {
namespace {

using shell::PaneAgent;
using shell::RootView;

const std::string kInit = R"({"type":"system","subtype":"init","session_id":"sess-1","model":"claude-sonnet-4-5"})";

TEST(CliLoginError, TheFixtureAgentsUnauthorizedTurnShowsTheLoginPrompt) {
    engine::testing::FakeAgents agents;
    agents.write_scenario(
        "claude",
        {{"startup", {kInit}},
         {"turns",
          {{{{"out", R"({"type":"result","subtype":"error_during_execution","is_error":true,)"
                     R"("errors":["API Error: 401 Unauthorized"]})"}}}}}});
    FrameHost host;
    host.set([&](RootView& v) {
        v.language = vantorel_core::Language::English;
        v.pane_roots = {host.base.project().string()};
        v.ensure_pane_slots();
        v.pane_agent[0] = PaneAgent::Claude;
    });
    ASSERT_FALSE(host.has("cli-login-yes"));
    host.with_view([&](RootView& v, platform::ui::Context<RootView>&) {
        auto session = agent::CliSession::start(vantorel_core::CliKind::Claude, host.base.project(), std::nullopt,
                                                agent::PermissionMode::BypassPermissions, std::nullopt);
        ASSERT_TRUE(session.ok()) << session.error().message;
        v.pane_cli[0] = std::move(session).value();
        v.send_cli_input(0, "go", {});
    });

    // Update steps of 50 ms run until the agent's answer has come in.
    ASSERT_TRUE(engine::testing::eventually([&] {
        host.backend->advance(host.app, std::chrono::milliseconds(50), std::chrono::milliseconds(10));
        return host.view().cli_login_needed == 0;
    }));
    host.redraw();
    EXPECT_TRUE(host.has("cli-login-yes"));
    EXPECT_TRUE(host.has("cli-login-no"));
    const std::string notice = vantorel_core::fill_first_placeholder(
        vantorel_core::i18n_lookup(vantorel_core::Language::English, "login.required"), "Claude");
    ASSERT_FALSE(host.view().messages.empty());
    EXPECT_EQ(host.view().messages.back().text, "\n" + notice);

    // Declining closes the prompt; the pane keeps its notice.
    host.click("cli-login-no");
    EXPECT_EQ(host.view().cli_login_needed, shell::kNoLoginNeeded);
    EXPECT_FALSE(host.has("cli-login-yes"));
    EXPECT_EQ(host.view().messages.back().text, "\n" + notice);
}

}  // namespace
}  // namespace vantorel::testing
