// The command-line notices of the composer: the resume notice of a stopped pane over the fixture agents, and
// the update rows, whose button runs the install in the window's terminal (a recording script stands in for
// the user's shell, so nothing runs npm).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "agent/bridge/cli_env.hpp"
#include "agent/bridge/cli_session.hpp"
#include "composer/cli_notices.hpp"
#include "engine/agent_events.hpp"
#include "engine_test_support.hpp"
#include "handlers/cli_notice_handlers.hpp"
#include "updater/hand_off.hpp"
#include "root_view_element_host.hpp"
#include "state/root_view.hpp"
#include "terminal_test_support.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::shell::PaneAgent;
using vantorel::shell::RootView;
using vantorel::testing::eventually;
using vantorel::testing::RootViewElementHost;

// A line with which the scripted agent reports the end of its turn; it is what lets a busy pane
// become idle.
const std::string kResult = R"({"type":"result","subtype":"success","is_error":false})";

// Both notices are optional, and one that is not due adds no child. The resume notice goes above
// the update rows.
ui::Div notices(RootView& view, ui::Window&, ui::Context<RootView>& cx) {
    ui::Div column = ui::div().flex().flex_col().size_full();
    if (auto resume = vantorel::panes::render_cli_resume_notice(view, cx)) column = std::move(column).child(std::move(*resume));
    if (auto updates = vantorel::panes::render_cli_update_notices(view, cx))
        column = std::move(column).child(std::move(*updates));
    return column;
}

class CliNoticesTest : public ::testing::Test {
  protected:
    // The window is created at the first use and not with the fixture, so a test can write the
    // agents' scenario or set up the recording shell before it exists.
    RootViewElementHost& host() {
        if (!host_) host_.emplace(notices, ui::Size{700, 300});
        return *host_;
    }
    // The host hands out a const view. The cast serves the reads and the lock on the versions;
    // edits go through change, which the fixture's helpers use as well.
    RootView& view() { return const_cast<RootView&>(host().view()); }
    ui::TestWindow& window() { return host().window(); }
    bool resume_shown() {
        // The refresh forces a new frame, so the answer reflects the present state even if nothing
        // announced a change.
        window().window().refresh();
        window().run_until_idle();
        return !window().find({"cli-resume"}).empty();
    }
    void two_panes() {
        host().change([](RootView& v) {
            // The number of roots decides the number of panes here, so it is set before
            // ensure_pane_slots makes the per-pane lists match it.
            v.pane_roots.assign(2, std::nullopt);
            v.ensure_pane_slots();
        });
    }
    void set_updates(std::vector<agent::CliUpdate> updates) {
        host().change([&](RootView& v) {
            // The list of updates is shared state with its own mutex, which has to be held for the
            // replacement.
            const std::lock_guard lock(v.cli_versions->mutex);
            v.cli_versions->updates = std::move(updates);
        });
    }
    // Rows are found by the "CLI " in their text and returned in the order found, so a comparison
    // checks order and wording together.
    std::vector<std::string> update_rows() {
        std::vector<std::string> rows;
        for (const auto& found : window().find_text_containing("CLI ")) rows.push_back(found.text);
        return rows;
    }

    // Declared before the host and so destroyed after it: the agents outlast a window that may
    // still have a session with them.
    vantorel::engine::testing::FakeAgents agents_;
    std::optional<RootViewElementHost> host_;
};

TEST_F(CliNoticesTest, ResumeNoticeOnlyForAStoppedIdleCommandLinePane) {
    struct Case {
        const char* name;
        PaneAgent agent;
        bool stopped;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"a stopped Claude pane", PaneAgent::Claude, true, true},
        {"a stopped Codex pane", PaneAgent::Codex, true, true},
        {"a Claude pane not stopped", PaneAgent::Claude, false, false},
        {"a built-in pane with the flag left over", PaneAgent::Builtin, true, false},
    };
    two_panes();
    // All cases run in one window, so each sets both the agent and the flag; a notice left from
    // the case before would fail the next.
    for (const Case& c : cases) {
        host().change([&](RootView& v) {
            v.pane_agent[0] = c.agent;
            v.pane_cli_interrupted[0] = c.stopped;
        });
        EXPECT_EQ(resume_shown(), c.shown) << c.name;
        if (c.shown) {
            EXPECT_EQ(window().element({"cli-resume"}).text, "↻ Resume") << c.name;
            EXPECT_FALSE(window().find_text("⏹ Stopped").empty()) << c.name;
        }
    }
    // Index 5 is past the two panes and must hide the notice instead of reading outside the lists.
    host().change([](RootView& v) { v.active_pane = 5; });
    EXPECT_FALSE(resume_shown()) << "an active pane beyond the lists";
}

TEST_F(CliNoticesTest, ResumeWaitsForTheTurnToEndFollowsThePaneAndSendsTheReply) {
    // The first turn waits before it writes its result, which keeps the pane on its turn while the
    // notice is looked for the first time. The scenario must be written before the session starts.
    agents_.write_scenario("claude", {{"turns", nlohmann::json::array({nlohmann::json::array({{{"await", true}}, {{"out", kResult}}}),
                                                                       nlohmann::json::array({{{"hold", true}}})})}});
    two_panes();
    auto session = agent::CliSession::start(vantorel_core::CliKind::Claude, view().project_root, std::nullopt,
                                            agent::PermissionMode::Default, std::nullopt);
    ASSERT_TRUE(session.ok()) << session.error().message;
    host().change([&](RootView& v) {
        v.pane_cli[0] = std::move(session).value();
        v.pane_agent[0] = PaneAgent::Claude;
        v.pane_cli[0]->send_user_turn("work", {});
        // The flag is set without interrupting the agent, which separates the two conditions:
        // stopped is already true, idle is not yet.
        v.pane_cli_interrupted[0] = true;  // stopped, the agent still on its turn
    });
    EXPECT_FALSE(resume_shown()) << "not while the turn winds down";

    host().change([](RootView& v) { v.pane_cli[0]->interrupt(); });  // the agent ends its turn
    // The agent's output arrives at its own time, so each attempt applies the waiting events and
    // looks again.
    EXPECT_TRUE(eventually([&] {
        host().change([](RootView& v) { vantorel::engine::apply_agent_event(v); });
        return resume_shown();
    }));

    host().change([](RootView& v) { v.switch_pane(1); });
    EXPECT_FALSE(resume_shown()) << "another pane was not stopped";
    host().change([](RootView& v) { v.switch_pane(0); });
    ASSERT_TRUE(resume_shown()) << "back on the stopped pane";

    window().click({"cli-resume"});
    window().run_until_idle();
    // The click clears the flag at once, and the notice goes without waiting for the agent.
    EXPECT_FALSE(view().pane_cli_interrupted[0]);
    EXPECT_FALSE(resume_shown());
    // The reply travels to another process, so its input is polled until the text turns up.
    EXPECT_TRUE(eventually([&] {
        for (const std::string& line : agents_.input_lines())
            if (line.find(vantorel::handlers::kCliResumeText) != std::string::npos) return true;
        return false;
    })) << "the reply reaches the agent";
}

TEST_F(CliNoticesTest, UpdateRowsInOrderAndTheDismissKeepsTheOthers) {
    EXPECT_TRUE(update_rows().empty()) << "an empty list shows nothing";
    // Each entry holds the agent's number, the installed version and the new one; 0 is Claude and
    // 1 is Codex.
    set_updates({{0, "1.0.3", "1.2.0"}, {1, "0.9.0", "0.10.1"}});
    EXPECT_EQ(update_rows(), (std::vector<std::string>{"⬆ Claude CLI 1.0.3 → 1.2.0", "⬆ Codex CLI 0.9.0 → 0.10.1"}));
    EXPECT_EQ(window().element({ui::ElementId("cli-update", 0)}).text, "Update");
    EXPECT_EQ(window().element({ui::ElementId("cli-update-x", 1)}).text, "✕");

    // The button's id carries the agent's number, so the second row is dismissed while the first
    // one stays.
    window().click({ui::ElementId("cli-update-x", 1)});
    window().run_until_idle();
    EXPECT_EQ(update_rows(), (std::vector<std::string>{"⬆ Claude CLI 1.0.3 → 1.2.0"}));
    {
        // The entry must be gone from the shared list itself, not merely from the display, or the
        // next frame would bring the row back.
        const std::lock_guard lock(view().cli_versions->mutex);
        EXPECT_EQ(view().cli_versions->updates, (std::vector<agent::CliUpdate>{{0, "1.0.3", "1.2.0"}}));
    }
    EXPECT_FALSE(view().terminal_open) << "a dismiss runs nothing";
}

TEST_F(CliNoticesTest, TheUpdateButtonRunsTheInstallInTheTerminalAndTheRowGoes) {
    // The recording shell is set up before the first use of the window, which is created by
    // set_updates below.
    const vantorel::testing::RecordingShell shell;
    const std::filesystem::path log = shell.record();
    struct Case {
        std::uint8_t kind;
        std::string command;
    };
    // The lower row is clicked first, so a button that took the first entry instead of its own
    // would run the wrong command.
    const std::vector<Case> cases = {
        {1, "npm i -g @openai/codex@latest"},
        {0, "npm i -g @anthropic-ai/claude-code@latest"},
    };
    set_updates({{0, "1.0.3", "1.2.0"}, {1, "0.9.0", "0.10.1"}});
    // The expected lines add up over the cases: after the second click the log must hold both
    // commands in order, and a command run twice would fail the comparison.
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        window().click({ui::ElementId("cli-update", c.kind)});
        window().run_until_idle();
        EXPECT_TRUE(view().terminal_open);
        EXPECT_TRUE(window().find({ui::ElementId("cli-update", c.kind)}).empty()) << "the row goes at once";
        // The update runs with the PATH the agents are looked for along, as the install does.
        expected.push_back("env PATH=" + updater::shell_quoted(agent::cli_path()) + " " + c.command);
        // The shell writes the log at its own time. A file that cannot be opened yet gives no
        // lines, and the next attempt reads it again from the start.
        EXPECT_TRUE(eventually([&] {
            std::ifstream in(log);
            std::vector<std::string> lines;
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            return lines == expected;
        })) << c.command;
    }
    EXPECT_TRUE(update_rows().empty());
}

TEST(CliUpdateCommand, OnlyTheTwoAgentsHaveOne) {
    EXPECT_EQ(vantorel::handlers::cli_update_command(0), "npm i -g @anthropic-ai/claude-code@latest");
    EXPECT_EQ(vantorel::handlers::cli_update_command(1), "npm i -g @openai/codex@latest");
    // 2 is the first number past the two agents and yields no command instead of a default one.
    EXPECT_EQ(vantorel::handlers::cli_update_command(2), std::nullopt);
}

}  // namespace
