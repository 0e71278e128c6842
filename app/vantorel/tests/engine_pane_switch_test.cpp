/*
 * Tests switching a pane between the built-in agent and the command-line ones, restarting the
 * active pane, appending agent output to a conversation and picking the image paths out of
 * attachments. The window tests open their window through PaneHost, plant state in one pane's
 * slots, call the engine and read the slots back. Pane 0 is the active one, so its conversation is
 * view.messages, while that of pane 1 is read from pane_messages[1]. A fake agent's scenario is
 * written before the switch that starts the agent.
 */
#include "engine/pane_agent_switch.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include "agent/bridge/cli_session.hpp"
#include "agent/bridge/event_text.hpp"
#include "engine/image_attachments.hpp"
#include "engine_test_support.hpp"

namespace vantorel::engine {
namespace {

using shell::PaneAgent;
using testing::view_of;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

// Members are initialised in the order they are declared: the host must exist before it can open
// the window, and the view is a reference into the entity. Moving a declaration would break the
// constructor.
struct PaneHost {
    PaneHost() : entity(host.open_first()), view(view_of(entity)) {
        // Two roots give the window two panes. The slots are made right after, because the tests
        // index the per-pane members at 0 and 1 without a check.
        view.pane_roots = {host.project().string(), host.project().string()};
        view.ensure_pane_slots();
    }
    vantorel::testing::RootViewHost host;
    platform::ui::Entity<shell::RootView> entity;
    shell::RootView& view;
};

// The pane is first made to look like one in the middle of a turn: busy, with an origin, unread
// output and suggestions. The switch has to clear all of that and also start the new session.
TEST(SwitchPaneAgent, ToClaudeStartsASessionWithTheDefaults) {
    testing::FakeAgents agents;
    agents.write_scenario("claude", {{"sessions", {"old-1"}}});
    PaneHost h;
    h.view.suggestions = {"s"};
    h.view.pane_turn_origin[0] = shell::TurnOrigin{"p", "s"};
    h.view.pane_busy[0]->store(true);
    {
        std::lock_guard lock(h.view.pane_output[0]->mutex);
        h.view.pane_output[0]->text = "left over";
    }
    h.view.pane_cli_session[0] = "claude:old-1";
    const agent::SharedFlag turn_cancel = h.view.pane_cancel[0];  // the worker's; the pane gets fresh slots
    switch_pane_agent(h.view, 0, PaneAgent::Claude);

    EXPECT_EQ(h.view.pane_agent[0], PaneAgent::Claude);
    ASSERT_TRUE(h.view.pane_cli[0]);
    EXPECT_EQ(h.view.pane_cli[0]->permission_mode(), agent::PermissionMode::BypassPermissions);
    // The stored reference is the agent's name, a colon and the session id; "claude:old-1" gives
    // the resume id "old-1".
    EXPECT_EQ(h.view.pane_cli[0]->resume_id(), "old-1");
    EXPECT_EQ(h.view.pane_slash_commands[0], default_slash_commands(PaneAgent::Claude));
    EXPECT_EQ(h.view.messages.back(), (ChatMessage{ChatRole::Assistant, "✅ Claude session started"}));
    EXPECT_TRUE(h.view.suggestions.empty());
    EXPECT_FALSE(h.view.pane_turn_origin[0]);
    // The flag kept from before the switch is raised, so a worker that still holds it learns that
    // its turn is over, while the pane's own busy flag reads false.
    EXPECT_TRUE(turn_cancel->load());
    EXPECT_FALSE(h.view.pane_busy[0]->load());
    std::lock_guard lock(h.view.pane_output[0]->mutex);
    EXPECT_EQ(h.view.pane_output[0]->text, "");
}

// A stored reference counts for the agent it names: "claude:abc" must not make Codex resume "abc".
// The session starts fresh, with Codex's own permission mode and commands.
TEST(SwitchPaneAgent, ClaudeReferenceGivesCodexNoResumeId) {
    PaneHost h;
    h.view.pane_cli_session[1] = "claude:abc";
    switch_pane_agent(h.view, 1, PaneAgent::Codex);
    EXPECT_EQ(h.view.pane_agent[1], PaneAgent::Codex);
    ASSERT_TRUE(h.view.pane_cli[1]);
    EXPECT_EQ(h.view.pane_cli[1]->resume_id(), std::nullopt);
    EXPECT_EQ(h.view.pane_cli[1]->permission_mode(), agent::PermissionMode::DangerFullAccess);
    EXPECT_EQ(h.view.pane_slash_commands[1], default_slash_commands(PaneAgent::Codex));
    // An inactive pane gets the notice in its stored list.
    EXPECT_EQ(h.view.pane_messages[1].back(), (ChatMessage{ChatRole::Assistant, "✅ Codex session started"}));
}

TEST(SwitchPaneAgent, MissingAgentOffersTheInstallAndKeepsTheKind) {
    PaneHost h;
    // Starts at a value other than the expected 2, so the check below proves that the switch set
    // it.
    h.view.cli_install_kind = 0;
    {
        // The inner scope limits the hiding to the switch itself; the checks run after the guard
        // has gone.
        testing::HiddenAgent hidden("codex");
        switch_pane_agent(h.view, 1, PaneAgent::Codex);
    }
    // The prompt's value tells which agent is missing: 1 here for Codex, 0 for Claude in the
    // permission test below. The pane stays on the built-in agent and gets no message.
    EXPECT_EQ(h.view.cli_install_prompt, 1);
    EXPECT_EQ(h.view.cli_install_prompt_pane, 1u);
    EXPECT_EQ(h.view.cli_install_kind, 2);
    EXPECT_EQ(h.view.pane_agent[1], PaneAgent::Builtin);
    EXPECT_FALSE(h.view.pane_cli[1]);
    EXPECT_TRUE(h.view.pane_messages[1].empty());
}

TEST(SwitchPaneAgent, StartFailureLeavesANoticeAndTheOldSession) {
    PaneHost h;
    // Claude starts its child at once: a working folder that does not exist makes the start fail.
    h.view.pane_roots[0] = (h.host.root() / "gone").string();
    switch_pane_agent(h.view, 0, PaneAgent::Claude);
    EXPECT_EQ(h.view.pane_agent[0], PaneAgent::Builtin);
    EXPECT_FALSE(h.view.pane_cli[0]);
    ASSERT_FALSE(h.view.messages.empty());
    // Just the start of the text is compared, as the reason behind it comes from the failed start
    // and is not fixed here.
    EXPECT_TRUE(h.view.messages.back().text.starts_with("❌ Claude failed to start: ")) << h.view.messages.back().text;
}

// A switch whose agent is missing or does not start still ends the pane's waiting permission request: the
// card would otherwise keep asking for a session that no longer runs.
TEST(SwitchPaneAgent, AFailedSwitchEmptiesTheWaitingPermissionRequest) {
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "agent missing" : "start fails");
        PaneHost h;
        // Planted by hand, so no agent has to run and ask. Both ways to fail, the missing program
        // and the missing folder, must empty the list.
        h.view.pane_permission[0].waiting = {agent::BridgeEvent::PermissionRequest{"r1", "Bash", "ls", "{}"}};
        if (missing) {
            testing::HiddenAgent hidden("claude");
            switch_pane_agent(h.view, 0, PaneAgent::Claude);
            EXPECT_EQ(h.view.cli_install_prompt, 0);
        } else {
            h.view.pane_roots[0] = (h.host.root() / "gone").string();
            switch_pane_agent(h.view, 0, PaneAgent::Claude);
            EXPECT_FALSE(h.view.pane_cli[0]);
        }
        EXPECT_TRUE(h.view.pane_permission[0].waiting.empty());
    }
}

TEST(SwitchPaneAgent, BuiltinClearsTheCommandLineState) {
    PaneHost h;
    switch_pane_agent(h.view, 0, PaneAgent::Codex);
    ASSERT_TRUE(h.view.pane_cli[0]);
    h.view.pane_permission[0].waiting = {agent::BridgeEvent::PermissionRequest{"r1", "Bash", "ls", "{}"}};
    h.view.pane_question[0] = agent::BridgeEvent::Question{"q1", {agent::AskQuestion{"", "Which?", {}, false}}};
    // An answer already picked but not sent is dropped with the card, and the note below still
    // calls the question unanswered.
    h.view.pane_question_answers[0] = {std::string("A")};
    // Counted after the Codex start notice is in the list. The same size after the second switch
    // means that the closing lines were added to the last message instead of making new ones.
    const std::size_t before = h.view.messages.size();
    switch_pane_agent(h.view, 0, PaneAgent::Builtin);
    EXPECT_EQ(h.view.pane_agent[0], PaneAgent::Builtin);
    EXPECT_FALSE(h.view.pane_cli[0]);
    EXPECT_TRUE(h.view.pane_permission[0].waiting.empty());
    EXPECT_FALSE(h.view.pane_question[0]);
    EXPECT_TRUE(h.view.pane_question_answers[0].empty());
    EXPECT_TRUE(h.view.pane_slash_commands[0].empty());
    // No session notice; what the agent was still waiting on says it was closed.
    ASSERT_EQ(h.view.messages.size(), before);
    const std::string& shown = h.view.messages.back().text;
    // The line ends on both sides are part of the search, so the note must stand on a line of its
    // own.
    EXPECT_NE(shown.find("\n🚫 Denied without an answer, the agent's turn ended: Bash\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\n❔ The question was closed unanswered, the agent's turn ended: Which?\n"), std::string::npos)
        << shown;
}

// A built-in pane has no session to replace, so the stored reference, the queued text and the
// cancel flag must all come through untouched.
TEST(RestartActivePane, BuiltinPaneChangesNothing) {
    PaneHost h;
    h.view.pane_cli_session[0] = "claude:keep";
    h.view.queued_text[0] = "q";
    h.view.restart_active_pane();
    EXPECT_EQ(h.view.pane_cli_session[0], "claude:keep");
    EXPECT_EQ(h.view.queued_text[0], "q");
    EXPECT_TRUE(h.view.messages.empty());
    EXPECT_FALSE(h.view.pane_cancel[0]->load());
}

// The switch resumes "s-old" from the stored reference. The restart drops that reference and the
// queued text, so the new session has no resume id although the agent still knows the old one.
TEST(RestartActivePane, ClaudePaneStartsWithoutTheOldSession) {
    testing::FakeAgents agents;
    agents.write_scenario("claude", {{"sessions", {"s-old"}}});
    PaneHost h;
    h.view.pane_cli_session[0] = "claude:s-old";
    switch_pane_agent(h.view, 0, PaneAgent::Claude);
    ASSERT_EQ(h.view.pane_cli[0]->resume_id(), "s-old");
    h.view.queued_text[0] = "waiting";
    h.view.restart_active_pane();
    EXPECT_FALSE(h.view.pane_cli_session[0]);
    EXPECT_FALSE(h.view.queued_text[0]);
    ASSERT_TRUE(h.view.pane_cli[0]);
    EXPECT_EQ(h.view.pane_cli[0]->resume_id(), std::nullopt);
    EXPECT_EQ(h.view.pane_agent[0], PaneAgent::Claude);
    // The replaced child may be gone before it records its start; the new one starts without "--resume".
    EXPECT_TRUE(testing::eventually([&] {
        // One start without the flag is enough. The first session was started to resume "s-old",
        // so such a start can only be the restarted one.
        for (const nlohmann::json& start : agents.starts()) {
            const nlohmann::json& argv = start["argv"];
            if (std::find(argv.begin(), argv.end(), "--resume") == argv.end()) return true;
        }
        return false;
    }));
}

TEST(AppendOutput, ExtendsTheAssistantTailOrAddsOne) {
    PaneHost h;
    std::vector<std::pair<std::string, std::string>> published;
    // The broadcast is only handed to the publish hook below, which never looks inside it.
    auto storage = std::make_shared<std::max_align_t>();
    // The lambda holds its own share of the storage, and the returned pointer shares that
    // ownership while pointing at it under the bus type. The bytes therefore live as long as
    // anyone holds the bus, and must never be used as a real one.
    h.host.services().relay_event_bus = [storage] {
        return std::shared_ptr<relay::RelayEventBus>(storage, reinterpret_cast<relay::RelayEventBus*>(storage.get()));
    };
    h.host.services().publish_relay_text = [&](relay::RelayEventBus&, std::string_view session, std::string_view text) {
        // The hook gets views, which may not outlive the call, so the pair is built from them as
        // owning strings.
        published.emplace_back(session, text);
    };
    h.host.install();

    // The last message is the user's, so "a" opens an assistant message and "b" extends it to
    // "ab".
    h.view.messages = {{ChatRole::User, "q"}};
    h.view.append_output(0, "a");
    h.view.append_output(0, "b");
    EXPECT_EQ(h.view.messages, (std::vector<ChatMessage>{{ChatRole::User, "q"}, {ChatRole::Assistant, "ab"}}));
    EXPECT_TRUE(published.empty());  // no session id: nothing for phones

    h.view.pane_cli_session[1] = "codex:t1";
    h.view.pane_messages[1] = {{ChatRole::Assistant, "x"}};
    h.view.append_output(1, "y");
    EXPECT_EQ(h.view.pane_messages[1], (std::vector<ChatMessage>{{ChatRole::Assistant, "xy"}}));
    // What is published is the new piece "y", not the joined text "xy", under the pane's full
    // session reference.
    EXPECT_EQ(published, (std::vector<std::pair<std::string, std::string>>{{"codex:t1", "y"}}));

    // After a notice (a model change mid-answer) the output goes on in a message of its own.
    h.view.pane_messages[1].push_back({ChatRole::Assistant, "✅ Model changed", vantorel_core::MessageKind::Notice});
    h.view.append_output(1, "z");
    // The three are "xy", the notice and "z": a notice is an assistant message too, so the role
    // alone does not decide whether output may be added to the tail.
    ASSERT_EQ(h.view.pane_messages[1].size(), 3u);
    EXPECT_EQ(h.view.pane_messages[1][1].text, "✅ Model changed");
    EXPECT_EQ(h.view.pane_messages[1][2], (ChatMessage{ChatRole::Assistant, "z"}));

    // Kept whole however long: the timeline shows a long message cut, the conversation never is.
    h.view.append_output(0, std::string(40000, 'z'));
    EXPECT_EQ(h.view.messages.back().text, "ab" + std::string(40000, 'z'));
}

TEST(ImageAttachmentPaths, ImagesMadeAbsoluteInOrder) {
    // Collects the paths one call at a time. The position is carried from call to call and moved
    // on by the function, and an empty result ends the walk.
    auto walk = [](const std::vector<std::string>& attachments, std::string_view base) {
        std::vector<std::string> out;
        std::size_t position = 0;
        while (auto path = sidebar::image_attachment_paths_next(attachments, position, base)) out.push_back(*path);
        return out;
    };
    using List = std::vector<std::string>;
    // The text file is skipped, the upper-case ending still counts as an image, the relative path
    // is joined to the base and the absolute one is left alone.
    EXPECT_EQ(walk({"notes.txt", "shot.PNG", "/img/a.webp"}, "/proj"), (List{"/proj/shot.PNG", "/img/a.webp"}));
    // A base that already ends in a slash gets no second one.
    EXPECT_EQ(walk({"a/b.gif"}, "/proj/"), (List{"/proj/a/b.gif"}));
    // Without a base there is nothing to join, so the path stays relative and gains no leading
    // slash.
    EXPECT_EQ(walk({"b.jpg"}, ""), (List{"b.jpg"}));
    // The dot is what counts: ".png" is taken although nothing stands before it, "png" is not.
    EXPECT_EQ(walk({".png", "png", "a.txt"}, "/p"), (List{"/p/.png"}));
    // Duplicates are kept, each at its own place.
    EXPECT_EQ(walk({"x.png", "x.png"}, "/p"), (List{"/p/x.png", "/p/x.png"}));
    EXPECT_TRUE(walk({}, "/p").empty());
}

}  // namespace
}  // namespace vantorel::engine
