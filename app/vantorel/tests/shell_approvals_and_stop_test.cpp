// Answering the built-in agent's approval and stopping a pane's turn.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "agent/bridge/cli_permission.hpp"
#include "agent/bridge/cli_session.hpp"
#include "agent/tools/approval.hpp"
#include "engine/pane_agent_switch.hpp"
#include "engine_test_support.hpp"
#include "handlers/asking_pane.hpp"
#include "log_lines.hpp"
#include "shell/update_steps.hpp"

namespace {

using namespace std::chrono_literals;
using vantorel::engine::testing::eventually;
using vantorel::engine::testing::view_of;
using vantorel::shell::RootView;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

// The members are initialised in the order they are declared: the window host first, then the
// entity opened from it, then the reference into that entity's view. Reordering them would use a
// member before it exists.
struct Host {
    // Both panes share the project folder. The roots are set before ensure_pane_slots runs, and
    // the tests then index per-pane lists such as pane_cancel and pane_output at 0 and 1.
    Host() : entity(host.open_first()), view(view_of(entity)) {
        view.pane_roots = {host.project().string(), host.project().string()};
        view.ensure_pane_slots();
    }
    vantorel::testing::RootViewHost host;
    platform::ui::Entity<RootView> entity;
    RootView& view;
};

// A worker thread that asks the window's gate about a shell command, as a built-in turn does.
std::future<bool> ask_gate(const std::shared_ptr<agent::ApprovalGate>& gate, agent::SharedFlag cancel,
                           std::string summary) {
    // The async policy forces a real thread; a deferred task would not call approve until get, and
    // the tests would never see a pending request. The gate and flag are captured by value, so the
    // worker keeps its own handles. The future's destructor waits for approve to return.
    return std::async(std::launch::async, [gate, cancel, summary] { return gate->approve("bash", summary, *cancel); });
}

TEST(AnswerPermission, AnswersTheWaitingWorkerAndPostsTheDecision) {
    struct Case {
        bool allow;
        const char* line;
    };
    for (const Case c : {Case{true, "✓ Approved — running: rm -rf build"}, Case{false, "✕ Denied: rm -rf build"}}) {
        SCOPED_TRACE(c.line);
        Host h;
        auto answer = ask_gate(h.view.agent_control, h.view.pane_cancel[0], "rm -rf build");
        // The worker starts in its own time, so the test polls until the gate holds the request.
        // An answer given earlier would find nothing pending.
        ASSERT_TRUE(eventually([&] { return h.view.agent_control->pending().has_value(); }));
        // The window shows the request, so the answer is for it.
        vantorel::shell::update_steps::mirror_permission_request(h.view);

        // One call has two effects checked below: the worker's approve returns the decision, and
        // the conversation gains a line that tells the user.
        h.view.answer_permission(c.allow);

        ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
        EXPECT_EQ(answer.get(), c.allow);
        EXPECT_FALSE(h.view.pending_command);
        ASSERT_FALSE(h.view.messages.empty());
        EXPECT_EQ(h.view.messages.back(), (ChatMessage{ChatRole::Assistant, c.line}));
    }
}

// Pane 0 asks while pane 1 is active: the decision goes into pane 0's conversation, and pane 1's stays as it
// was, also after later update steps that would copy pane 1's idle output buffer over its messages.
TEST(AnswerPermission, TheDecisionLandsInThePaneThatAsked) {
    Host h;
    h.view.active_pane = 1;
    const std::vector<ChatMessage> shown = {ChatMessage{ChatRole::User, "second question"},
                                            ChatMessage{ChatRole::Assistant, "second answer"}};
    // With pane 1 active, messages holds its conversation, while pane 0's is kept in
    // pane_messages[0].
    h.view.messages = shown;
    h.view.pane_messages.resize(2);
    h.view.pane_messages[0] = {ChatMessage{ChatRole::User, "first question"}};
    {
        // Pane 1's last turn ended long ago; its buffer still holds that turn's text, with the suggestions
        // its message no longer shows.
        std::lock_guard lock(h.view.pane_output[1]->mutex);
        // The buffer differs from the shown answer by the suggestion block, so if
        // sync_output_buffers copied it over, the comparison with shown would fail.
        h.view.pane_output[1]->text = "second answer⟦suggest⟧more⟦/suggest⟧";
    }
    auto answer = ask_gate(h.view.agent_control, h.view.pane_cancel[0], "echo one > p1.txt");
    ASSERT_TRUE(eventually([&] { return h.view.agent_control->pending().has_value(); }));
    vantorel::shell::update_steps::mirror_permission_request(h.view);
    // The request carries no pane number. Pane 0's cancel flag is the only thing passed to the
    // gate that belongs to one pane.
    EXPECT_EQ(vantorel::handlers::asking_pane(h.view), std::optional<std::size_t>(0));

    h.view.answer_permission(true);
    // The sync runs after the answer on purpose, since this is the step that could overwrite the
    // idle pane's messages.
    h.view.sync_output_buffers();

    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
    EXPECT_TRUE(answer.get());
    EXPECT_EQ(h.view.messages, shown);
    EXPECT_EQ(h.view.pane_messages[0],
              (std::vector<ChatMessage>{ChatMessage{ChatRole::User, "first question"},
                                        ChatMessage{ChatRole::Assistant, "✓ Approved — running: echo one > p1.txt"}}));
}

// No worker asks here, so the answer must change neither the conversation nor the gate. The
// message count is taken first, not assumed to be zero.
TEST(AnswerPermission, WithNothingPendingAddsNoLine) {
    Host h;
    const std::size_t before = h.view.messages.size();
    h.view.answer_permission(true);
    EXPECT_EQ(h.view.messages.size(), before);
    EXPECT_FALSE(h.view.agent_control->pending());
}

TEST(StopTurn, BuiltinStopRefusesOnlyTheStoppedPanesWait) {
    Host h;
    vantorel::testing::LogLines log;
    auto first = ask_gate(h.view.agent_control, h.view.pane_cancel[0], "make clean");
    // Waiting for this exact summary before the second worker starts fixes the order of the two
    // requests; otherwise either could reach the gate first.
    ASSERT_TRUE(eventually([&] { return h.view.agent_control->pending() == std::optional<std::string>("make clean"); }));
    // Pane 1's action waits behind pane 0's.
    auto second = ask_gate(h.view.agent_control, h.view.pane_cancel[1], "git push");
    // stop_turn takes no pane argument and acts on the active one.
    h.view.active_pane = 0;

    h.view.stop_turn();

    ASSERT_EQ(first.wait_for(30s), std::future_status::ready);
    EXPECT_FALSE(first.get()) << "the stopped turn's wait ends with a refusal";
    EXPECT_TRUE(h.view.pane_cancel[0]->load());
    EXPECT_FALSE(h.view.pane_cancel[1]->load());
    ASSERT_TRUE(eventually([&] { return h.view.agent_control->pending() == std::optional<std::string>("git push"); }))
        << "the other pane's action is asked next, not refused";
    // A zero wait only polls: the second worker must still be blocked, neither refused nor
    // approved by the stop.
    EXPECT_EQ(second.wait_for(0s), std::future_status::timeout);
    EXPECT_EQ(log.containing("사용자 중단 요청 pane=0").size(), 1u);

    // The view is brought up to date again because the gate has moved on to "git push"; the
    // approval that follows is meant for that request.
    vantorel::shell::update_steps::mirror_permission_request(h.view);
    h.view.answer_permission(true);
    ASSERT_EQ(second.wait_for(30s), std::future_status::ready);
    EXPECT_TRUE(second.get());
}

// A command-line pane is stopped through its agent process, so the checks are the interrupted mark
// and the line the agent receives. The fake agents are declared before the host and so outlive it.
TEST(StopTurn, CommandLinePaneIsInterruptedWithoutLogOrStopFlag) {
    vantorel::engine::testing::FakeAgents agents;
    agents.write_scenario("claude", nlohmann::json::object());
    Host h;
    vantorel::engine::switch_pane_agent(h.view, 0, vantorel::shell::PaneAgent::Claude);
    ASSERT_TRUE(h.view.pane_cli[0]);
    // The flag is cleared first, so finding it false afterwards shows that the stop did not set
    // it.
    h.view.pane_cancel[0]->store(false);
    // Log capture begins after the agent switch, so only lines written by the stop itself could
    // appear.
    vantorel::testing::LogLines log;

    h.view.stop_turn();

    EXPECT_TRUE(h.view.pane_cli_interrupted[0]);
    EXPECT_FALSE(h.view.pane_cancel[0]->load());
    EXPECT_TRUE(log.lines().empty());
    // The agent reads its input in its own time, so the test polls what it has received.
    EXPECT_TRUE(eventually([&] {
        for (const std::string& line : agents.input_lines())
            if (line.find("interrupt") != std::string::npos) return true;
        return false;
    })) << "the agent was sent its interrupt request";
}

TEST(StopTurn, CommandLineStopRefusesTheWaitingPermissionRequestAndRemovesItsPrompt) {
    vantorel::engine::testing::FakeAgents agents;
    agents.write_scenario("claude", nlohmann::json::object());
    Host h;
    vantorel::engine::switch_pane_agent(h.view, 0, vantorel::shell::PaneAgent::Claude);
    ASSERT_TRUE(h.view.pane_cli[0]);
    agent::BridgeEvent::PermissionRequest request;
    request.request_id = "req-7";
    request.tool_name = "Write";
    // The request is placed in the waiting list by hand; the fake agent's empty scenario does not
    // ask for it.
    h.view.pane_permission[0].waiting = {request};

    h.view.stop_turn();

    EXPECT_TRUE(h.view.pane_permission[0].waiting.empty()) << "the prompt stays after the stop";
    ASSERT_FALSE(h.view.messages.empty());
    EXPECT_NE(h.view.messages.back().text.find("🚫 Denied, the turn was stopped: Write"), std::string::npos)
        << h.view.messages.back().text;
    // The built response ends with a newline while the recorded input lines do not, so one is
    // added before comparing.
    const std::string denial = agent::claude_deny_response("req-7");
    EXPECT_TRUE(eventually([&] {
        for (const std::string& line : agents.input_lines())
            if (line + "\n" == denial) return true;
        return false;
    })) << "the agent was sent no denial";
    // Approve after the stop has nothing to answer. A line sent after it reaches the agent in order, so once
    // that line has arrived, a wrongly sent approval would have arrived before it.
    h.view.answer_cli_permission(true);
    h.view.pane_cli[0]->answer_question("sent-after-the-approve", "marker", false);
    EXPECT_TRUE(eventually([&] {
        for (const std::string& line : agents.input_lines())
            if (line.find("sent-after-the-approve") != std::string::npos) return true;
        return false;
    })) << "the line sent after the approve never arrived";
    // The response is built from the same request, so the check looks for the exact line an
    // approval of req-7 would have written.
    const std::string allow = agent::claude_allow_response(request);
    for (const std::string& line : agents.input_lines()) EXPECT_NE(line + "\n", allow);
}

}  // namespace
