// The composer's slash candidates of a command-line agent pane, taking one into the composer, and stepping
// through the file picker's matches.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/pane_agent_switch.hpp"
#include "handlers_root_host.hpp"
#include "state/root_view.hpp"

namespace vantorel::shell {
namespace {

using handlers::testing::RootHost;
using Names = std::vector<std::string>;

// Order matters here: the expected lists are compared element by element, and these rows stand
// together where the plain "model" command would otherwise be.
const Names kClaudeModelEntries = {"model opus",     "model sonnet",     "model haiku",
                                   "model opus[1m]", "model sonnet[1m]", "model default"};

// Each case runs in a fresh host, so the commands, models and input of one case cannot leak into
// the next.
TEST(SlashCandidates, ModelEntriesReplaceTheModelCommandAndTheQueryFilters) {
    struct Case {
        const char* label;
        PaneAgent agent;
        Names commands;
        Names codex_models;
        std::string input;
        Names expected;
    };
    // The input list comes from the engine while the expected one is spelled out below, so a
    // change to the default commands makes the first case fail and has to be repeated here.
    const Names claude = engine::default_slash_commands(PaneAgent::Claude);
    Names claude_all = {"help", "clear", "compact"};
    claude_all.insert(claude_all.end(), kClaudeModelEntries.begin(), kClaudeModelEntries.end());
    claude_all.insert(claude_all.end(), {"cost", "review", "login", "logout"});
    // The query is what follows the slash, matched in lower case at any position: "/SON" becomes
    // "son" and hits both sonnet rows, and "/og" hits "login" and "logout". Codex model rows
    // follow the plain commands when the list has no "model" of its own, and the built-in pane
    // ignores codex_models even when it is filled.
    const std::vector<Case> cases = {
        {"bare slash lists all", PaneAgent::Claude, claude, {}, "/", claude_all},
        {"query is lowercased", PaneAgent::Claude, claude, {}, "/SON", {"model sonnet", "model sonnet[1m]"}},
        {"substring anywhere", PaneAgent::Claude, claude, {}, "/og", {"login", "logout"}},
        {"a space ends the popover", PaneAgent::Claude, claude, {}, "/model x", {}},
        {"no slash, no popover", PaneAgent::Claude, claude, {}, "help", {}},
        {"codex models appended without a model command", PaneAgent::Codex, {"init", "new"}, {"gpt-5", "o3"}, "/",
         {"init", "new", "model gpt-5", "model o3"}},
        {"codex without models keeps the bare command", PaneAgent::Codex, {"model", "diff"}, {}, "/",
         {"model", "diff"}},
        {"built-in pane offers no models", PaneAgent::Builtin, {"model", "help"}, {"gpt-5"}, "/", {"model", "help"}},
    };
    for (const Case& c : cases) {
        RootHost host;
        host.with_view([&](RootView& view, auto&) {
            view.ensure_pane_slots();
            view.pane_agent[0] = c.agent;
            view.pane_slash_commands[0] = c.commands;
            view.codex_models = c.codex_models;
            view.set_input(c.input);
            EXPECT_EQ(view.slash_candidates(), c.expected) << c.label;
        });
    }
}

// The agent is Claude and the input is a bare slash, so the cleared list is what leaves the result
// empty. slash_candidates() has to cope with a pane that has an agent but no command list.
TEST(SlashCandidates, APaneWithoutCommandListHasNone) {
    RootHost host;
    host.with_view([&](RootView& view, auto&) {
        view.ensure_pane_slots();
        view.pane_agent[0] = PaneAgent::Claude;
        view.pane_slash_commands.clear();
        view.set_input("/");
        EXPECT_TRUE(view.slash_candidates().empty());
    });
}

// "/son" matches two rows, so selection 7 is clamped to row 1, the same as asking for 1. The
// accepted text ends in a space, and since a space ends the popover, the next keystroke starts an
// argument. With "/zzz" the text stays, yet the selection still goes back to 0.
TEST(AcceptSlashCandidate, TakesTheSelectionClampedToTheLastAndResetsIt) {
    struct Case {
        std::string input;
        std::size_t selection;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/son", 1, "/model sonnet[1m] "},
        {"/son", 7, "/model sonnet[1m] "},
        {"/", 0, "/help "},
        {"/zzz", 3, "/zzz"},  // nothing matches: the composer stays as it is
    };
    for (const Case& c : cases) {
        RootHost host;
        host.with_view([&](RootView& view, auto&) {
            view.ensure_pane_slots();
            view.pane_agent[0] = PaneAgent::Claude;
            view.pane_slash_commands[0] = engine::default_slash_commands(PaneAgent::Claude);
            view.set_input(c.input);
            // Set after the input, so the case's value is the one accept_slash_candidate() finds.
            view.cli_slash_selection = c.selection;
            view.accept_slash_candidate();
            EXPECT_EQ(view.input, c.expected) << c.input << " @" << c.selection;
            EXPECT_EQ(view.input_cursor(), view.input.size());
            EXPECT_EQ(view.cli_slash_selection, 0u);
        });
    }
}

// With five matches the selection is first clamped to 0..4, then moved, then wrapped. From 9 a
// step of 1 goes 4 + 1 = 5, which wraps to 0; from 2 a step of -7 gives -5, which also wraps to 0;
// from 1 a step of 12 gives 13, which wraps to 3.
TEST(MoveFilePickerSelection, WrapsBothWays) {
    struct Case {
        std::size_t selection;
        std::int64_t step;
        std::size_t expected;
    };
    const std::vector<Case> cases = {
        {0, 1, 1}, {0, -1, 4}, {4, 1, 0}, {9, 1, 0}, {9, -1, 3}, {2, -7, 0}, {1, 12, 3},
    };
    RootHost host;
    host.with_view([&](RootView& view, auto&) {
        for (int i = 0; i < 5; ++i)
            view.file_tree.entries.push_back({"file" + std::to_string(i) + ".txt", "", 0, false});
        view.file_picker_query = "file";
        // The expected rows below are worked out modulo five, so a different match count would
        // make them meaningless.
        ASSERT_EQ(view.file_picker_matches().value().size(), 5u);
        for (const Case& c : cases) {
            view.file_picker_selection = c.selection;
            view.move_file_picker_selection(c.step);
            EXPECT_EQ(view.file_picker_selection, c.expected) << c.selection << " by " << c.step;
        }
        // Without matches there is no row count to wrap by, and the selection falls back to 0.
        // move_slash_candidate() differs: it leaves its selection alone.
        view.file_picker_query = "nothing";
        view.file_picker_selection = 3;
        view.move_file_picker_selection(1);
        EXPECT_EQ(view.file_picker_selection, 0u);
    });
}

// The same clamp and wrap over three rows: from 7 a step of -1 goes from row 2 to row 1, and from
// 1 a step of -5 gives -4, which wraps to 2. INT32_MIN leaves -2 as its remainder by 3, which
// wraps to 1; it has no positive counterpart in 32 bits, so the step must not be negated in that
// width.
TEST(MoveSlashCandidate, WrapsBothWaysFromTheClampedRow) {
    struct Case {
        std::size_t selection;
        std::int32_t step;
        std::size_t expected;
    };
    // Three candidates: "init", "new", "diff".
    const std::vector<Case> cases = {
        {0, -1, 2}, {0, 1, 1}, {2, 1, 0}, {7, 1, 0}, {7, -1, 1}, {1, -5, 2}, {1, 7, 2}, {0, INT32_MIN, 1},
    };
    RootHost host;
    host.with_view([&](RootView& view, auto&) {
        view.ensure_pane_slots();
        view.pane_agent[0] = PaneAgent::Codex;
        view.pane_slash_commands[0] = {"init", "new", "diff"};
        // Codex models would be appended as further rows and break the count of three.
        view.codex_models.clear();
        view.set_input("/");
        ASSERT_EQ(view.slash_candidates().size(), 3u);
        for (const Case& c : cases) {
            view.cli_slash_selection = c.selection;
            view.move_slash_candidate(c.step);
            EXPECT_EQ(view.cli_slash_selection, c.expected) << c.selection << " by " << c.step;
        }
        view.set_input("/zzz");
        view.cli_slash_selection = 5;
        view.move_slash_candidate(1);
        EXPECT_EQ(view.cli_slash_selection, 5u) << "without candidates nothing moves";
    });
}

// This is narrower than a non-empty slash_candidates(), which does return rows for a built-in
// pane. The built-in case has a command matching "/he", so its false result comes from the agent
// alone.
TEST(HasSlashCandidates, OnlyACommandLinePaneWithMatches) {
    struct Case {
        const char* label;
        std::optional<PaneAgent> agent;  // none: the pane has no entry
        std::string input;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"claude pane with matches", PaneAgent::Claude, "/he", true},
        {"codex pane with matches", PaneAgent::Codex, "/", true},
        {"claude pane, nothing matches", PaneAgent::Claude, "/zzz", false},
        {"claude pane, no slash", PaneAgent::Claude, "help", false},
        {"built-in pane", PaneAgent::Builtin, "/he", false},
        {"no entry for the pane", std::nullopt, "/he", false},
    };
    for (const Case& c : cases) {
        RootHost host;
        host.with_view([&](RootView& view, auto&) {
            view.ensure_pane_slots();
            view.pane_slash_commands[0] = {"help", "init"};
            // An empty optional stands for a pane missing from pane_agent, which is different from
            // a pane set to Builtin; both must give false.
            if (c.agent)
                view.pane_agent[0] = *c.agent;
            else
                view.pane_agent.clear();
            view.set_input(c.input);
            EXPECT_EQ(view.has_slash_candidates(), c.expected) << c.label;
        });
    }
}

}  // namespace
}  // namespace vantorel::shell
