// The built-in agent's approval dock and the permission-mode chips of the composer's toolbar.

#include "composer/approval_dock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "agent/gateway/gateway_client.hpp"
#include "agent/tools/approval.hpp"
#include "agent/turn/model_roles.hpp"
#include "agent/turn/turn_services.hpp"
#include "composer_test_support.hpp"
#include "engine/prompt_submit.hpp"
#include "frame_host.hpp"
#include "state/window_services.hpp"
#include "style/theme_color.hpp"
#include "testing/http_server.hpp"

namespace vantorel::composer {
namespace {

using namespace std::chrono_literals;
using engine::testing::eventually;
using testing::ComposerHost;
using shell::PaneAgent;
using shell::RootView;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;
using vantorel_core::Language;
using vantorel_core::TintKind;
namespace ui = platform::ui;

// A built-in turn's worker asking the window's gate about a shell command.
std::future<bool> ask_gate(RootView& view, std::size_t pane, std::string command) {
    // Runs on a thread of its own, because approve() blocks until the request is settled while the
    // test has to go on drawing and clicking. The gate, the command and the cancel flag the pane
    // has now are captured by value. The future of std::async waits for its task when it is
    // destroyed, so a test must answer or cancel each request before it ends.
    return std::async(std::launch::async, [gate = view.agent_control, cancel = view.pane_cancel[pane], command] {
        return gate->approve("bash", command, *cancel);
    });
}

TEST(ApprovalDock, ShownForAWaitingCommandOnlyOnABuiltInPane) {
    // `active` is the pane made active, `dock` says whether the approval buttons show there, and
    // `chip` is the id of the permission chip that pane must have.
    struct Case {
        const char* name;
        std::size_t active;
        bool dock;
        const char* chip;
    };
    // Pane 0 runs Claude, pane 1 the built-in agent; pane 2 has no entry in the agent list.
    const Case cases[] = {
        {"command-line pane", 0, false, "cli-perm-mode"},
        {"built-in pane", 1, true, "perm-mode"},
        {"pane beyond the agent list", 2, true, "perm-mode"},
    };
    ComposerHost h(3);
    h.change([](RootView& v) {
        // Three panes but only two entries in the agent list, so pane 2 lies past its end and has
        // to be treated as a built-in pane.
        v.pane_agent.resize(2);
        v.pane_agent[0] = PaneAgent::Claude;
        v.pane_agent[1] = PaneAgent::Builtin;
        // Set directly, with no request at the gate: what is drawn depends on this field and on
        // the active pane. It stays the same through the loop, so only the pane decides whether
        // the dock shows.
        v.pending_command = "make test";
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.change([&](RootView& v) { v.active_pane = c.active; });
        EXPECT_EQ(h.exists("perm-approve"), c.dock);
        EXPECT_EQ(h.exists("perm-deny"), c.dock);
        EXPECT_TRUE(h.exists(c.chip));
        if (c.dock) {
            // blocks() gives each block's texts joined by "|": the question, the command after "$
            // ", then the two buttons.
            EXPECT_EQ(h.blocks().front(),
                      "The agent is requesting permission to run a command|$ make test|Approve|Deny")
                << "the dock is the composer's first block";
        }
    }
    h.change([](RootView& v) { v.language = Language::Korean; });
    EXPECT_EQ(h.blocks().front(), "에이전트가 명령 실행 권한을 요청하고 있습니다|$ make test|승인|거부")
        << "the dock follows the window's language";
    // Clearing the command is enough to take the dock away; pane 2, a built-in one, is still
    // active here.
    h.change([](RootView& v) { v.pending_command.reset(); });
    EXPECT_FALSE(h.exists("perm-approve"));
}

// A command of 152 lines (a heredoc) in the whole window at two sizes: the command's box takes at most half
// the window and scrolls by the wheel, and Approve and Deny stay inside the window, where a click by id at
// the drawn place answers.
TEST(ApprovalDock, ALongCommandScrollsInItsBoxAndLeavesTheButtonsInView) {
    std::string command = "cat > gen.txt <<'EOF'";
    // One line for `cat`, 150 numbered lines and the closing EOF make the 152 lines, far more than
    // either window can show.
    for (int i = 1; i <= 150; ++i) command += "\nline " + std::to_string(i);
    command += "\nEOF";
    for (const ui::Size size : {ui::Size{900, 600}, ui::Size{1600, 1000}}) {
        SCOPED_TRACE(size.width);
        vantorel::testing::FrameHost host(size);
        host.set([&](RootView& v) { v.pending_command = command; });
        for (const char* id : {"perm-approve", "perm-deny"}) {
            // Both edges are checked, as a command that pushed the dock out of view could move a
            // button past the top as well as past the bottom.
            const ui::Bounds button = host.element(id).bounds;
            EXPECT_GE(button.origin.y, 0.0f) << id;
            EXPECT_LE(button.origin.y + button.size.height, size.height) << id;
        }
        const ui::ElementInfo box = host.element("perm-command");
        // Half the window's height, with half a pixel for rounding: at most 300.5 in the window
        // 600 high and 500.5 in the one 1000 high.
        EXPECT_LE(box.bounds.size.height, size.height / 2 + 0.5f);
        // The text's place is measured, not the box's: scrolling moves the text up inside a box
        // that stays where it is. A negative wheel delta scrolls towards the end.
        const float top = host.window->element_with_text("$ " + command).bounds.origin.y;
        host.window->scroll_wheel(box.bounds.center(), {0, -200});
        host.window->run_until_idle();
        EXPECT_LT(host.window->element_with_text("$ " + command).bounds.origin.y, top) << "the wheel scrolls the box";

        host.click("perm-approve");
        EXPECT_FALSE(host.view().pending_command);
        ASSERT_FALSE(host.view().messages.empty());
        // The note in the conversation must not repeat the line breaks of the command, or a
        // heredoc would fill the conversation.
        EXPECT_EQ(host.view().messages.back().text.find('\n'), std::string::npos) << "the note is one line";
    }
}

TEST(ApprovalDock, AWaitingBashCallShowsAfterAnUpdateStepWholeAndAnswersOnce) {
    struct Case {
        const char* button;
        bool allowed;
        const char* line;
    };
    // The command has a line break between its two parts. The dock shows it as it is, while the
    // decision line puts a space in its place: "cd build &&\nmake -j4" becomes "cd build && make
    // -j4".
    const Case cases[] = {
        {"perm-approve", true, "✓ Approved — running: cd build && make -j4"},
        {"perm-deny", false, "✕ Denied: cd build && make -j4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ComposerHost h;
        auto answer = ask_gate(*h.view, 0, "cd build &&\nmake -j4");
        // The request is made on another thread, so the test polls until the gate holds it.
        // Without this wait, the check that no dock shows yet could pass because nothing had been
        // asked.
        ASSERT_TRUE(eventually([&] { return h.view->agent_control->pending().has_value(); }));
        EXPECT_FALSE(h.exists("perm-approve")) << "not before the update step copies the request";
        // The update step is what carries the request from the gate into the view; the dock is
        // drawn from the view's copy, never straight from the gate.
        h.step();
        ASSERT_TRUE(h.exists("perm-approve"));
        EXPECT_EQ(h.blocks().front(),
                  "The agent is requesting permission to run a command|$ cd build &&\nmake -j4|Approve|Deny");

        h.window().click({c.button});
        ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
        // The value returned to the asking thread is the real decision; the dock and the message
        // checked below are only its traces in the window.
        EXPECT_EQ(answer.get(), c.allowed);
        EXPECT_FALSE(h.exists("perm-approve")) << "gone with the same redraw";
        ASSERT_FALSE(h.view->messages.empty());
        EXPECT_EQ(h.view->messages.back(), (ChatMessage{ChatRole::Assistant, c.line}));

        // A late second answer (a double click, a phone) adds nothing.
        const std::size_t count = h.view->messages.size();
        // The request is already settled, so this answer has nothing to act on. If it were taken,
        // a second decision line would raise the count.
        h.change([](RootView& v) { v.answer_permission(true); });
        h.step();
        EXPECT_EQ(h.view->messages.size(), count);
    }
}

// A click lands on the request the frame it hit drew: the first request is settled and a second one (the
// same command) takes its place before any frame draws it; a click on the dock still drawn for the first is
// dropped, and the second is answered only by a click on its own dock.
TEST(ApprovalDock, AClickOnADockThatWasReplacedAnswersNothing) {
    for (const char* button : {"perm-approve", "perm-deny"}) {
        SCOPED_TRACE(button);
        ComposerHost h;
        auto first = ask_gate(*h.view, 0, "make");
        ASSERT_TRUE(eventually([&] { return h.view->agent_control->pending().has_value(); }));
        h.step();
        ASSERT_TRUE(h.exists(button));
        const std::uint64_t first_id = h.view->agent_control->pending_request()->id;
        // The step copies the request's id along with its command. A click answers with this
        // copied id, which is how it can be told apart from a click meant for a later request.
        EXPECT_EQ(h.view->pending_command_id, first_id);
        // Settled where this window does not see it, and the next request asked at once.
        h.view->agent_control->answer(first_id, true);
        ASSERT_EQ(first.wait_for(30s), std::future_status::ready);
        EXPECT_TRUE(first.get());
        // The same command text on purpose: the id is then the only difference between the two
        // requests, and a comparison of commands would let the old click through.
        auto second = ask_gate(*h.view, 0, "make");
        // Waits for an id other than the first, as the presence of a request alone would not prove
        // that the second one has arrived.
        ASSERT_TRUE(eventually([&] {
            const auto asked = h.view->agent_control->pending_request();
            return asked && asked->id != first_id;
        }));
        const std::size_t notes = h.view->messages.size();

        // No step has run since the second request came in, so this click hits the dock of the
        // first and carries the first id. The gate must still hold the second request afterwards.
        h.window().click({button});
        EXPECT_TRUE(h.view->agent_control->pending_request()) << "the request never drawn still waits";
        EXPECT_EQ(h.view->messages.size(), notes) << "no decision line for it";

        // The other answer on the request's own dock: had the stale click reached it, it would say otherwise.
        const bool allow = std::string(button) == "perm-deny";
        h.step();
        EXPECT_NE(h.view->pending_command_id, first_id);
        h.window().click({allow ? "perm-approve" : "perm-deny"});
        ASSERT_EQ(second.wait_for(30s), std::future_status::ready);
        EXPECT_EQ(second.get(), allow);
        EXPECT_EQ(h.view->messages.back().text, allow ? "✓ Approved — running: make" : "✕ Denied: make");
    }
}

// Each request's command box opens at its top, wherever the box of the one before was scrolled.
TEST(ApprovalDock, EachRequestsBoxStartsAtItsTop) {
    // Builds commands of equal length that differ only in the file name. With names of five
    // letters each, both are laid out alike and their top positions can be compared exactly.
    const auto heredoc = [](const std::string& name) {
        std::string command = "cat > " + name + " <<'EOF'";
        for (int i = 1; i <= 150; ++i) command += "\nline " + std::to_string(i);
        return command + "\nEOF";
    };
    vantorel::testing::FrameHost host({900, 600});
    host.set([&](RootView& v) {
        v.pending_command = heredoc("a.txt");
        // The id marks the command as a request of its own. Going from 1 to 2 below is what makes
        // the box start again at its top.
        v.pending_command_id = 1;
    });
    const float top = host.window->element_with_text("$ " + heredoc("a.txt")).bounds.origin.y;
    // A distance far beyond the height of the text, so the box ends at its limit. The next check
    // asks for a move of more than 100 pixels, so the first box is known to be scrolled when the
    // second request arrives.
    host.window->scroll_wheel(host.element("perm-command").bounds.center(), {0, -100000});
    host.window->run_until_idle();
    ASSERT_LT(host.window->element_with_text("$ " + heredoc("a.txt")).bounds.origin.y, top - 100)
        << "scrolled to its end";
    host.set([&](RootView& v) {
        v.pending_command = heredoc("b.txt");
        v.pending_command_id = 2;
    });
    // Equal to the position measured before any scrolling: an offset kept from the first request
    // would put this text higher.
    EXPECT_EQ(host.window->element_with_text("$ " + heredoc("b.txt")).bounds.origin.y, top);
}

TEST(ApprovalDock, TheDecisionLineOfARunningTurnStaysBeforeItsAnswer) {
    ComposerHost h;
    h.change([](RootView& v) {
        v.set_input("build it");
        engine::submit_prompt(v);
    });
    ASSERT_EQ(h.jobs.size(), 1u);
    // The buffer the turn's worker would write to. The job is only captured, so the test plays the
    // worker and decides when each piece of the answer appears.
    const std::shared_ptr<agent::PaneOutput> output = h.jobs.back().job.output;
    // Takes the mutex that guards the shared text and replaces the whole text, so each call passes
    // the full answer so far and not only the new part.
    auto write_output = [&](std::string text) {
        std::lock_guard lock(output->mutex);
        output->text = std::move(text);
    };
    // Part of the answer exists before the command is asked about, so the decision line arrives in
    // the middle of a turn whose answer has already begun.
    write_output("Building first.");
    auto answer = ask_gate(*h.view, 0, "make");
    ASSERT_TRUE(eventually([&] { return h.view->agent_control->pending().has_value(); }));
    h.step();

    h.window().click({"perm-approve"});
    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
    write_output("Building first. Done: 0 errors.");
    h.step();

    // The answer stays one message that grows. The decision line is put before it, not after it,
    // so the later text still lands in the last message and does not split around the line.
    ASSERT_EQ(h.view->messages.size(), 3u);
    EXPECT_EQ(h.view->messages[0], (ChatMessage{ChatRole::User, "build it"}));
    EXPECT_EQ(h.view->messages[1], (ChatMessage{ChatRole::Assistant, "✓ Approved — running: make"}));
    EXPECT_EQ(h.view->messages[2], (ChatMessage{ChatRole::Assistant, "Building first. Done: 0 errors."}));
}

// A built-in turn against a loopback gateway that asks to run a shell command, then answers.
TEST(ApprovalDock, ARealTurnsShellCommandWaitsInTheDockUntilAnswered) {
    struct Case {
        const char* button;
        const char* decision;
        const char* tool_result;  // what the model is told about the command
    };
    const Case cases[] = {
        {"perm-approve", "✓ Approved — running: echo approved-run", "approved-run"},
        {"perm-deny", "✕ Denied: echo approved-run", "사용자가 거부함: echo approved-run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        testing_support::HttpServer server;
        // The first reply asks for one `bash` call and ends with "tool_calls"; the second is plain
        // text that ends with "stop". The server gives them out in order, so the second is used
        // only once the command has been decided and the turn goes on.
        server.enqueue(std::move(
            testing_support::ScriptedResponse::streamed()
                .sse_line(R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"id":"call_1","type":"function",)"
                          R"("function":{"name":"bash","arguments":"{\"command\":\"echo approved-run\"}"}}]}}]})")
                .sse_line(R"(data: {"choices":[{"delta":{},"finish_reason":"tool_calls"}]})")
                .sse_line("data: [DONE]")));
        server.enqueue(std::move(testing_support::ScriptedResponse::streamed()
                                     .sse_line(R"(data: {"choices":[{"delta":{"content":"All done."}}]})")
                                     .sse_line(R"(data: {"choices":[{"delta":{},"finish_reason":"stop"}]})")
                                     .sse_line("data: [DONE]")));
        agent::TurnServices services = agent::default_turn_services();
        services.make_model = [&server](std::string_view role, std::string token)
            -> vantorel_core::Result<std::unique_ptr<agent::ChatModel>> {
            // Builds the client the role would normally get and changes only its address, so the
            // rest of the turn runs as usual against the loopback server.
            auto client = std::make_unique<agent::GatewayClient>(agent::hosted_client_for_role(role, token));
            client->base_url = server.url("/v1");
            return std::unique_ptr<agent::ChatModel>(std::move(client));
        };
        // Has to come before the prompt is submitted, as the turn takes its model from the
        // installed services.
        agent::install_turn_services(services);

        ComposerHost h;
        // ComposerHost collects jobs instead of running them, so the default worker is put back
        // here; otherwise the turn would never reach the server.
        h.host().services().start_agent_worker = shell::default_window_services().start_agent_worker;
        h.host().install();
        h.change([](RootView& v) {
            v.set_input("run it");
            engine::submit_prompt(v);
        });
        // Each poll also runs an update step, because the dock appears only after the step that
        // copies the worker's request into the view.
        ASSERT_TRUE(eventually([&] {
            h.step();
            return h.exists("perm-approve");
        }));
        EXPECT_EQ(h.blocks().front(),
                  "The agent is requesting permission to run a command|$ echo approved-run|Approve|Deny");
        // One request so far: the tool's result has not been sent, so the turn is held at the gate
        // and has not gone on without an answer.
        EXPECT_EQ(server.requests().size(), 1u) << "the turn waits for the answer";

        h.window().click({c.button});
        ASSERT_TRUE(eventually([&] {
            h.step();
            return !h.view->pane_busy[0]->load();
        }));
        // One more step after the busy flag has gone down, to bring over what the worker wrote
        // last.
        h.step();
        EXPECT_FALSE(h.exists("perm-approve"));
        ASSERT_EQ(server.requests().size(), 2u);
        // The second request carries the outcome back to the model. For a refusal that is a fixed
        // Korean text with the command after it, even though the decision line in the window is in
        // English.
        EXPECT_NE(server.requests()[1].body.find(c.tool_result), std::string::npos) << server.requests()[1].body;
        ASSERT_EQ(h.view->messages.size(), 3u);
        EXPECT_EQ(h.view->messages[0], (ChatMessage{ChatRole::User, "run it"}));
        EXPECT_EQ(h.view->messages[1], (ChatMessage{ChatRole::Assistant, c.decision})) << h.view->messages[1].text;
        EXPECT_EQ(h.view->messages[2].role, ChatRole::Assistant);
        EXPECT_NE(h.view->messages[2].text.find("All done."), std::string::npos) << h.view->messages[2].text;
        // The installed client factory refers to this iteration's server, which is destroyed with
        // the loop body, so the default services are put back before that.
        agent::install_turn_services(agent::default_turn_services());
    }
}

TEST(ApprovalDock, AModeChangeLeavesTheCommandWaiting) {
    ComposerHost h;
    auto answer = ask_gate(*h.view, 0, "ls");
    ASSERT_TRUE(eventually([&] { return h.view->agent_control->pending().has_value(); }));
    h.step();
    h.window().click({"perm-mode"});
    h.step();
    EXPECT_EQ(h.view->permission_mode, 1);
    EXPECT_TRUE(h.exists("perm-approve")) << "the dock stays until Approve, Deny or Stop";
    // A wait of zero only asks whether the answer is there. The timeout shows that the worker is
    // still blocked, so the new mode did not decide a request already asked.
    EXPECT_EQ(answer.wait_for(0s), std::future_status::timeout);
    // Settles the request as well as checking Deny: the asking thread has to finish before its
    // future can be destroyed.
    h.window().click({"perm-deny"});
    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
    EXPECT_FALSE(answer.get());
}

TEST(ApprovalDock, TheChipsModeDecidesWhatReachesTheDock) {
    struct Case {
        const char* name;
        int clicks;  // on "perm-mode", from acceptEdits
        const char* tool;
        std::optional<bool> decided;  // none: it waits in the dock
    };
    // The clicks go from acceptEdits through plan to bypass, so 0, 1 and 2 clicks reach the three
    // modes. The same `bash` request waits in the first, is refused in the second and passes in
    // the third.
    const Case cases[] = {
        {"acceptEdits lets an edit through", 0, "edit_file", true},
        {"acceptEdits asks about a shell command", 0, "bash", std::nullopt},
        {"plan refuses a shell command", 1, "bash", false},
        {"plan refuses a write", 1, "write_file", false},
        {"bypass asks nothing", 2, "bash", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerHost h;
        for (int i = 0; i < c.clicks; ++i) h.window().click({"perm-mode"});
        // Like ask_gate, but with the tool's name as an input, because the decision here depends
        // on the tool as well as on the mode.
        auto answer = std::async(std::launch::async, [gate = h.view->agent_control, cancel = h.view->pane_cancel[0],
                                                      tool = std::string(c.tool)] {
            return gate->approve(tool, "the action", *cancel);
        });
        if (c.decided) {
            ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
            EXPECT_EQ(answer.get(), *c.decided);
            // The step would bring a waiting request into the view, so an absent dock after it
            // means that the mode alone decided.
            h.step();
            EXPECT_FALSE(h.exists("perm-approve"));
        } else {
            ASSERT_TRUE(eventually([&] { return h.view->agent_control->pending().has_value(); }));
            h.step();
            EXPECT_TRUE(h.exists("perm-approve"));
            // Approving lets the asking thread return; without an answer the future would block at
            // the end of the iteration.
            h.window().click({"perm-approve"});
            ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
            EXPECT_TRUE(answer.get());
        }
    }
}

TEST(PermissionModeChip, BuiltInModesInTheirLanguageWithTheShiftTabHint) {
    struct Case {
        std::uint8_t mode;
        Language language;
        const char* label;
    };
    // Mode 7 is outside the three known modes 0 to 2 and has to show the label of mode 0.
    const Case cases[] = {
        {0, Language::English, "🟢 Auto-edit"}, {1, Language::English, "🟡 Plan"},
        {2, Language::English, "🔴 Allow all"}, {0, Language::Korean, "🟢 자동 편집"},
        {1, Language::Korean, "🟡 계획"},        {7, Language::English, "🟢 Auto-edit"},
    };
    ComposerHost h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        h.change([&](RootView& v) {
            v.permission_mode = c.mode;
            v.language = c.language;
        });
        EXPECT_EQ(h.text_of("perm-mode"), std::string(c.label) + "Shift+⇥");
        const ui::ElementInfo chip = h.window().element({"perm-mode"});
        // The fill and the border are the same in each row: for a built-in pane only the label
        // tells the modes apart.
        EXPECT_EQ(chip.background, frame::theme_color(4));
        EXPECT_EQ(chip.border_color, frame::theme_color(11));
    }
    for (std::size_t index = 0; index < Language::kCount; ++index) {
        h.change([&](RootView& v) { v.language = Language::from_index(index); });
        const std::string text = h.text_of("perm-mode");
        // Compares the end of the text by bytes, with the length taken from the hint itself:
        // "Shift+" is 6 bytes and the arrow 3 in UTF-8, so the last 9 bytes are cut out. The label
        // before it may have any length in each language.
        EXPECT_EQ(text.substr(text.size() - std::string("Shift+⇥").size()), "Shift+⇥") << "language " << index;
    }
}

TEST(PermissionModeChip, ACommandLinePaneShowsItsSessionsModeInItsTint) {
    struct Case {
        PaneAgent agent;
        std::optional<agent::PermissionMode> mode;  // none: the pane has no session
        const char* label;
        TintKind tint;
    };
    using agent::PermissionMode;
    // Without a session the chip shows the most permissive mode of its agent: the last two rows
    // expect the same label and tint as BypassPermissions for Claude and DangerFullAccess for
    // Codex.
    const Case cases[] = {
        {PaneAgent::Claude, PermissionMode::Default, "Ask first", TintKind::Neutral},
        {PaneAgent::Claude, PermissionMode::AcceptEdits, "Edits allowed", TintKind::Success},
        {PaneAgent::Claude, PermissionMode::BypassPermissions, "All allowed", TintKind::Warning},
        {PaneAgent::Claude, PermissionMode::Plan, "Plan (read)", TintKind::Info},
        {PaneAgent::Codex, PermissionMode::ReadOnly, "Read-only", TintKind::Info},
        {PaneAgent::Codex, PermissionMode::WorkspaceWrite, "Workspace write", TintKind::Success},
        {PaneAgent::Codex, PermissionMode::DangerFullAccess, "Full access", TintKind::Warning},
        {PaneAgent::Claude, std::nullopt, "All allowed", TintKind::Warning},
        {PaneAgent::Codex, std::nullopt, "Full access", TintKind::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ComposerHost h;
        // A session is started only for the rows that name a mode, as the mode is stored in the
        // session; the others set the pane's agent kind and leave its session empty.
        if (c.mode) {
            h.start_cli(0, c.agent, false);
            h.change([&](RootView& v) { v.pane_cli[0]->set_permission_mode(*c.mode); });
        } else {
            h.change([&](RootView& v) { v.pane_agent[0] = c.agent; });
        }
        h.change([](RootView& v) { v.language = Language::English; });
        EXPECT_FALSE(h.exists("perm-mode"));
        const ui::ElementInfo chip = h.window().element({"cli-perm-mode"});
        EXPECT_EQ(chip.text, c.label) << "the label in the window's language";
        // One tint gives all three colours: solid for the text, faint for the fill and strong for
        // the border.
        const vantorel_core::TintColors tint = vantorel_core::theme_tint_colors(c.tint);
        EXPECT_EQ(chip.text_color, frame::to_color(tint.solid));
        EXPECT_EQ(chip.background, frame::to_color(tint.faint));
        EXPECT_EQ(chip.border_color, frame::to_color(tint.strong));
    }
}

TEST(PermissionModeChip, ClicksStepTheModeAndDoNothingWithoutASession) {
    struct Case {
        PaneAgent agent;
        agent::PermissionMode from;
        agent::PermissionMode to;
        const char* label;
    };
    using agent::PermissionMode;
    // The first and third rows wrap round from a last mode to a first one. The other two start
    // from a mode that belongs to the other agent: Claude goes from WorkspaceWrite to Default and
    // Codex from Plan to WorkspaceWrite, so a click always ends in a mode the agent has.
    const Case cases[] = {
        {PaneAgent::Claude, PermissionMode::Plan, PermissionMode::Default, "Ask first"},
        {PaneAgent::Claude, PermissionMode::WorkspaceWrite, PermissionMode::Default, "Ask first"},
        {PaneAgent::Codex, PermissionMode::DangerFullAccess, PermissionMode::ReadOnly, "Read-only"},
        {PaneAgent::Codex, PermissionMode::Plan, PermissionMode::WorkspaceWrite, "Workspace write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ComposerHost h;
        h.start_cli(0, c.agent, false);
        h.change([&](RootView& v) { v.pane_cli[0]->set_permission_mode(c.from); });
        h.window().click({"cli-perm-mode"});
        // Both the session and the redrawn label are checked, since the chip must show the mode
        // the session now has.
        EXPECT_EQ(h.view->pane_cli[0]->permission_mode(), c.to);
        EXPECT_EQ(h.text_of("cli-perm-mode"), c.label);
    }

    ComposerHost h;
    // A Codex pane without a session: the chip is drawn and can be clicked, but there is no mode
    // to step. The label stays at "Full access" and the click must not start a session.
    h.change([](RootView& v) { v.pane_agent[0] = PaneAgent::Codex; });
    h.window().click({"cli-perm-mode"});
    EXPECT_EQ(h.text_of("cli-perm-mode"), "Full access");
    EXPECT_FALSE(h.view->pane_cli[0]);
}

}  // namespace
}  // namespace vantorel::composer
