// The built-in agent pane's command words sent from the composer of a whole window: typed key by key or
// picked from the popover, then sent by Enter, Ctrl+Enter or the send button. "/review" opens the side
// panel's Review tab and "/fork" forks the session, as the palette's entries do, and the loopback gateway
// never sees either: the one request it gets is the message sent after them.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "agent/gateway/gateway_client.hpp"
#include "agent/turn/agent_worker.hpp"
#include "agent/turn/model_roles.hpp"
#include "agent/turn/turn_services.hpp"
#include "engine_test_support.hpp"
#include "shell/state_writer.hpp"
#include "shell_key_host.hpp"
#include "testing/http_server.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/text/text.hpp"

namespace {

using vantorel::engine::testing::eventually;
using vantorel::shell::RootView;
using vantorel::testing::KeyHost;
using vantorel::testing::press_all;
using vantorel::testing::settle;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

std::string sse_event(const std::string& delta) {
    return R"(data: {"choices":[{"delta":)" + delta + "}]}";
}

// The hosted gateway on a loopback port: every built-in turn of this process asks it.
struct LoopbackGateway {
    LoopbackGateway() {
        agent::TurnServices services = agent::default_turn_services();
        services.make_model =
            [this](std::string_view role,
                   std::string token) -> vantorel_core::Result<std::unique_ptr<agent::ChatModel>> {
            auto client = std::make_unique<agent::GatewayClient>(
                agent::hosted_client_for_role(role, std::move(token)));
            client->base_url = server.url("/v1");
            return std::unique_ptr<agent::ChatModel>(std::move(client));
        };
        agent::install_turn_services(services);
    }
    ~LoopbackGateway() { agent::install_turn_services(agent::default_turn_services()); }
    void answer(const std::string& text) {
        server.enqueue(std::move(testing_support::ScriptedResponse::streamed()
                                     .sse_line(sse_event(R"({"content":")" + text + R"("})"))
                                     .sse_line(R"(data: {"choices":[{"delta":{},"finish_reason":"stop"}]})")
                                     .sse_line("data: [DONE]")));
    }
    testing_support::HttpServer server;
};

enum class Command { Review, Fork };

struct WordCase {
    std::string name;
    Command command;
    std::vector<std::string> keys;
    bool click_send = false;  // the send button after the keys
    std::string follow_up{};  // a follow-up chip with this text, clicked after the keys
};

TEST(ComposerCommandWords, ReviewAndForkRunAsThePaletteRunsThemAndNothingReachesTheModel) {
    const std::vector<WordCase> cases = {
        {"/review typed, Enter", Command::Review, {"keys:/review", "enter"}},
        {"/fork typed, Enter", Command::Fork, {"keys:/fork", "enter"}},
        {"/review with a blank after it (the list closed), Enter",
         Command::Review,
         {"keys:/review ", "enter"}},
        {"/fork with blanks around it, Enter", Command::Fork, {"type:  /fork ", "enter"}},
        {"/fork picked by Tab", Command::Fork, {"keys:/fo", "tab"}},
        {"/fork picked from the whole list",
         Command::Fork,
         {"keys:/", "down", "down", "down", "down", "down", "enter"}},
        {"/review sent by Ctrl+Enter", Command::Review, {"keys:/review ", "ctrl-enter"}},
        {"/fork sent by the send button", Command::Fork, {"keys:/fork "}, true},
        {"/review offered as a follow-up and clicked", Command::Review, {}, false, "/review"},
        // The word is matched as the popover matches it, whatever its letters' case.
        {"/Review after a blank (no popover), Enter", Command::Review, {"type: /Review", "enter"}},
        {"/FORK with a blank after it, Enter", Command::Fork, {"type:/FORK ", "enter"}},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackGateway gateway;
        KeyHost host;
        const std::string project_folder = host.base.project().string();
        host.set(settle);
        host.set([&](RootView& v) {
            v.pane_roots = {project_folder};
            v.ensure_pane_slots();
            v.session_label = "work";
            v.messages = {{ChatRole::User, "before"}};
            v.side_panel_open = false;
            v.side_panel_tab = 0;
            if (!c.follow_up.empty())
                v.suggestions = {c.follow_up};
        });
        press_all(host, c.keys);
        if (c.click_send)
            host.click("send");
        if (!c.follow_up.empty())
            host.window->click({platform::ui::ElementId("suggest", 0)});
        host.redraw();

        const RootView& view = host.view();
        EXPECT_EQ(view.input, "");
        for (const ChatMessage& message : view.messages)
            EXPECT_FALSE(vantorel_core::trim(message.text).starts_with("/")) << message.text;
        if (c.command == Command::Review) {
            EXPECT_TRUE(view.side_panel_open);
            EXPECT_EQ(view.side_panel_tab, 1);
            EXPECT_TRUE(host.has("side-panel-scroll")) << "the Review tab's body is shown";
            EXPECT_EQ(view.session_label, "work");
            EXPECT_EQ(view.messages, (std::vector<ChatMessage>{{ChatRole::User, "before"}}));
        } else {
            EXPECT_TRUE(view.session_label.starts_with("새 세션 ")) << view.session_label;
            EXPECT_EQ(view.messages, (std::vector<ChatMessage>{{ChatRole::User, "before"}}))
                << "the new session is a copy of the conversation";
            ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(std::chrono::seconds(20)));
            const std::string project = vantorel_core::path_basename(project_folder);
            EXPECT_EQ(vantorel_core::load_session_messages(project, "work"),
                      (std::vector<ChatMessage>{{ChatRole::User, "before"}}))
                << "the conversation left behind is stored";
            EXPECT_EQ(vantorel_core::load_session_messages(project, view.session_label),
                      (std::vector<ChatMessage>{{ChatRole::User, "before"}}))
                << "and its copy";
        }

        // A message sent afterwards is the gateway's first and only request: no command word went before.
        gateway.answer("fine");
        press_all(host, {"keys:hi", "enter"});
        ASSERT_TRUE(gateway.server.wait_for_requests(1, std::chrono::seconds(30)));
        ASSERT_TRUE(eventually([&] { return !host.view().pane_busy[0]->load(); }));
        ASSERT_TRUE(eventually([] { return agent::live_workers() == 0; }));
        const std::vector<testing_support::RecordedRequest> requests = gateway.server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_NE(requests[0].body.find("\"hi\""), std::string::npos) << requests[0].body;
        EXPECT_EQ(requests[0].body.find("/review"), std::string::npos) << requests[0].body;
        EXPECT_EQ(requests[0].body.find("/fork"), std::string::npos) << requests[0].body;
    }
}

// A command-line agent's pane has slash commands of its own: a command word there is the agent's text.
TEST(ComposerCommandWords, ACommandLinePaneLeavesTheWordToItsAgent) {
    KeyHost host;
    host.set(settle);
    host.set([](RootView& v) {
        v.ensure_pane_slots();
        v.pane_agent[0] = vantorel::shell::PaneAgent::Codex;
        v.side_panel_open = false;
        v.session_label = "work";
    });
    press_all(host, {"keys:/review ", "enter"});
    ASSERT_FALSE(host.view().messages.empty());
    EXPECT_EQ(host.view().messages[0], (ChatMessage{ChatRole::User, "/review"}));
    EXPECT_FALSE(host.view().side_panel_open);
    EXPECT_EQ(host.view().session_label, "work");
}

}  // namespace
