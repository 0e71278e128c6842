// The bodies of the command-line notices' buttons: resuming a stopped agent, and updating or dismissing an
// agent's update notice.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "agent/turn/cli_update.hpp"
#include "composer_test_support.hpp"
#include "handlers/composer_handlers.hpp"
#include "terminal_test_support.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::handlers {
namespace {

using composer::testing::ComposerHost;
using shell::PaneAgent;
using shell::RootView;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;
using vantorel_core::CliKind;

// Calls the notice handlers inside a view change and checks what they leave: the interrupted flag
// and the messages, the list of update notices, and the command that reaches the terminal. That
// list is shared state behind the cli_versions mutex, so the tests fill it under the lock, release
// the lock before calling a handler, and read it back through this function, which returns a copy.
// What an agent or a shell receives shows up later, so the tests poll for it, while changes to the
// view are checked at once.
std::vector<agent::CliUpdate> updates_of(RootView& view) {
    std::lock_guard lock(view.cli_versions->mutex);
    return view.cli_versions->updates;
}

TEST(ResumeCliTurn, AsksTheStoppedAgentToGoOnAndNothingOnABuiltInPane) {
    ComposerHost h;
    h.start_cli(0, PaneAgent::Claude, false);
    // The flag is set by hand in place of a real interruption; the handler is expected to clear
    // it.
    h.change([](RootView& v) { v.pane_cli_interrupted[0] = true; });
    h.change([](RootView& v) { resume_cli_turn(v); });
    EXPECT_FALSE(h.view->pane_cli_interrupted[0]);
    // The request is the last message but one, because another message is added after it.
    EXPECT_EQ(h.view->messages[h.view->messages.size() - 2], (ChatMessage{ChatRole::User, "계속 이어서 해줘"}));
    // The agent may take a moment to read its input, and the text is looked for within a line
    // because the line can hold more than the text.
    ASSERT_TRUE(engine::testing::eventually([&] {
        for (const std::string& line : h.agents().input_lines())
            if (line.find("계속 이어서 해줘") != std::string::npos) return true;
        return false;
    }));

    // The same flag on a built-in pane: it must stay set, with no message added and no job queued.
    ComposerHost builtin;
    builtin.change([](RootView& v) {
        v.pane_cli_interrupted[0] = true;
        resume_cli_turn(v);
    });
    EXPECT_TRUE(builtin.view->pane_cli_interrupted[0]);
    EXPECT_TRUE(builtin.view->messages.empty());
    EXPECT_TRUE(builtin.jobs.empty());
}

TEST(CliUpdateNotice, DismissRemovesEveryNoticeOfTheAgentAndKeepsTheOthersInOrder) {
    ComposerHost h;
    // The two agents' notices alternate, so a dismissal has to remove two that are not neighbours.
    // The first number is the kind: dismissing Claude drops both entries with 0 and leaves
    // notices[1] and notices[3], in that order.
    const std::vector<agent::CliUpdate> notices = {
        {0, "1.0.0", "1.2.0"}, {1, "0.40.0", "0.46.0"}, {0, "1.1.0", "1.2.0"}, {1, "0.41.0", "0.46.0"}};
    struct Case {
        CliKind kind;
        std::vector<agent::CliUpdate> left;
    };
    const Case cases[] = {
        {CliKind::Claude, {notices[1], notices[3]}},
        {CliKind::Codex, {notices[0], notices[2]}},
    };
    for (const Case& c : cases) {
        {
            // Filled again for each case, since the dismissal before it took entries out.
            std::lock_guard lock(h.view->cli_versions->mutex);
            h.view->cli_versions->updates = notices;
        }
        h.change([&](RootView& v) { dismiss_cli_update(v, c.kind); });
        EXPECT_EQ(updates_of(*h.view), c.left);
    }
}

TEST(CliUpdateNotice, UpdateRunsTheAgentsPackageUpdateInTheTerminal) {
    struct Case {
        CliKind kind;
        const char* command;
    };
    const Case cases[] = {
        {CliKind::Claude, "npm i -g @anthropic-ai/claude-code@latest"},
        {CliKind::Codex, "npm i -g @openai/codex@latest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The user's shell stands in as a script that writes down every line it reads.
        testing_support::TempDir dir;
        const std::filesystem::path lines = dir / "lines.txt";
        // Each line read is appended with a line feed, and read -r keeps backslashes as they are,
        // so the file shows exactly what was typed into the shell.
        vantorel::testing::write_script(dir / "shell", "while read -r line; do printf '%s\\n' \"$line\" >> '" +
                                                           lines.string() + "'; done\n");
        // Set before the host exists, so that the terminal opened later finds the script. The host
        // is declared last and therefore destroyed first, before the variable is restored and the
        // directory removed.
        testing_support::ScopedEnv shell_env("SHELL", (dir / "shell").c_str());
        ComposerHost h;
        {
            std::lock_guard lock(h.view->cli_versions->mutex);
            h.view->cli_versions->updates = {{0, "1.0.0", "1.2.0"}, {1, "0.40.0", "0.46.0"}};
        }
        h.change([&](RootView& v) { update_cli_agent(v, c.kind); });
        EXPECT_TRUE(h.view->terminal_open);
        ASSERT_TRUE(vantorel::testing::eventually([&] {
            return testing_support::read_file(lines).find(c.command) != std::string::npos;
        })) << testing_support::read_file(lines);
        // The wait above ends as soon as the command appears; this also requires that it was
        // entered once, ended by a line feed, with nothing before it.
        EXPECT_EQ(testing_support::read_file(lines), std::string(c.command) + "\n");
        ASSERT_EQ(updates_of(*h.view).size(), 1u);
        // Updating removes the notice of the agent being updated, so the one left must be of the
        // other kind.
        EXPECT_NE(updates_of(*h.view)[0].kind, static_cast<std::uint8_t>(c.kind));
    }
}

}  // namespace
}  // namespace vantorel::handlers
