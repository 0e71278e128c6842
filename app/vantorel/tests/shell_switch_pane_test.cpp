// Switching the active pane from the window: conversations, drafts with their file chips and roles per
// pane, the unread mark of the pane's command-line session, and the project tree and change list of the
// pane's folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "handlers_root_host.hpp"
#include "state/root_view.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::shell {
namespace {

using handlers::testing::RootHost;
using vantorel_core::AgentRole;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

// Tests what moves when a window changes its active pane. The active pane lives in the view's
// plain fields (messages, input, mode), while the others rest in per-pane slots; switch_pane() has
// to store the one and load the other, then point the project, file tree and change list at the
// new pane's folder. TwoPanes gives both panes different content, so anything left over from the
// wrong pane shows up in a comparison.
bool tree_has(const RootView& view, const std::string& path) {
    return std::any_of(view.file_tree.entries.begin(), view.file_tree.entries.end(),
                       [&](const file_tree::FileEntry& entry) { return entry.path == path; });
}

// Pane 0 is active and filled through the live fields, pane 1 through its slots. The host and the
// second folder are constructed before the constructor body runs, although they are declared after
// it.
struct TwoPanes {
    TwoPanes() {
        host.base.make_git_change("tracked.txt");
        testing_support::write_file(other.path() / "second.txt", "x\n");
        host.with_view([&](RootView& view, auto&) {
            view.pane_roots = {host.base.project().string(), other.path().string()};
            // Must come before the assignments to slot 1 below, which index the per-pane lists
            // directly.
            view.ensure_pane_slots();
            view.active_pane = 0;
            view.messages = {{ChatRole::User, "first pane"}, {ChatRole::Assistant, "answer one"}};
            view.set_input("draft of pane 0");
            view.mentioned_files = {"tracked.txt"};  // a chip names a file by its path in the pane's project
            view.mode = AgentRole::Logic;
            view.pane_messages[1] = {{ChatRole::Assistant, "second pane"}};
            view.pane_drafts[1] = "draft of pane 1";
            view.pane_draft_files[1] = {"second.txt"};
            view.pane_model_mode[1] = AgentRole::Architect;
            // A marker for the tests: a real switch clears the suggestions, a refused one leaves
            // them.
            view.suggestions = {"follow up"};
        });
    }
    RootHost host;
    testing_support::TempDir other;
};

TEST(SwitchPane, ThereAndBackRestoresBothPanesExactly) {
    TwoPanes t;
    t.host.with_view([&](RootView& view, auto&) {
        view.switch_pane(1);
        EXPECT_EQ(view.active_pane, 1u);
        EXPECT_EQ(view.messages, (std::vector<ChatMessage>{{ChatRole::Assistant, "second pane"}}));
        EXPECT_EQ(view.input, "draft of pane 1");
        EXPECT_EQ(view.mentioned_files, std::vector<std::string>{"second.txt"}) << "the chips of pane 1's draft";
        // The cursor goes to the end of the loaded draft, here byte 15, and not to where it stood
        // in pane 0.
        EXPECT_EQ(view.input_cursor(), view.input.size());
        // With an empty history, an undo in pane 1 cannot bring back text typed in pane 0.
        EXPECT_TRUE(view.input_undo_stack.empty());
        EXPECT_EQ(view.mode, AgentRole::Architect);
        EXPECT_TRUE(view.suggestions.empty());
        // The tree and the change list are those of pane 1's folder.
        EXPECT_EQ(view.project_root, t.other.path().string());
        EXPECT_TRUE(tree_has(view, "second.txt"));
        EXPECT_FALSE(tree_has(view, "tracked.txt"));
        // Pane 1's folder holds a plain file and no git change was made there, so pane 0's changed
        // file must be gone from the list.
        EXPECT_TRUE(view.review_files.empty());

        view.switch_pane(0);
        EXPECT_EQ(view.messages, (std::vector<ChatMessage>{{ChatRole::User, "first pane"},
                                                           {ChatRole::Assistant, "answer one"}}));
        EXPECT_EQ(view.input, "draft of pane 0");
        EXPECT_EQ(view.mentioned_files, std::vector<std::string>{"tracked.txt"});
        EXPECT_EQ(view.mode, AgentRole::Logic);
        EXPECT_EQ(view.project_root, t.host.base.project().string());
        EXPECT_TRUE(tree_has(view, "tracked.txt"));
        // Stops here on a wrong count, since the next line reads element 0.
        ASSERT_EQ(view.review_files.size(), 1u);
        EXPECT_EQ(view.review_files[0].path, "tracked.txt");
        // Pane 1 kept what it showed.
        EXPECT_EQ(view.pane_messages[1], (std::vector<ChatMessage>{{ChatRole::Assistant, "second pane"}}));
        EXPECT_EQ(view.pane_drafts[1], "draft of pane 1");
        EXPECT_EQ(view.pane_draft_files[1], std::vector<std::string>{"second.txt"});
    });
}

TEST(SwitchPane, ThePaneSessionCountsAsRead) {
    struct Case {
        std::optional<std::string> session;
        std::set<std::string> unread_after;
    };
    const std::vector<Case> cases = {
        {"claude:abc", {"other"}},
        {"codex:x:y", {"abc", "other"}},  // only the part after the first ":" is the id: "x:y"
        {"abc", {"abc", "other"}},        // no kind: nothing is marked read
        {std::nullopt, {"abc", "other"}},
    };
    for (const Case& c : cases) {
        TwoPanes t;
        t.host.with_view([&](RootView& view, auto&) {
            view.unread_cli_sessions = {"abc", "other"};
            // Makes the id unread so that its removal can be seen. Splitting "codex:x:y" at the
            // last colon would give "y" and leave "x:y" in the set, failing the comparison;
            // without this line the case would pass even if nothing were removed.
            if (c.session == "codex:x:y") view.unread_cli_sessions.insert("x:y");
            view.pane_cli_session[1] = c.session;
            view.switch_pane(1);
            EXPECT_EQ(view.unread_cli_sessions, c.unread_after) << c.session.value_or("none");
        });
    }
}

TEST(SwitchPane, TheActivePaneOrOneOutOfRangeChangesNothing) {
    TwoPanes t;
    t.host.with_view([&](RootView& view, auto&) {
        // Pane 0 is already active, 2 is the first index past the two panes and 9 lies well
        // beyond. The view is shared by the three rounds, so damage from one would also show in
        // the next.
        for (std::size_t pane : {std::size_t{0}, std::size_t{2}, std::size_t{9}}) {
            view.switch_pane(pane);
            EXPECT_EQ(view.active_pane, 0u) << pane;
            EXPECT_EQ(view.input, "draft of pane 0") << pane;
            EXPECT_EQ(view.suggestions, std::vector<std::string>{"follow up"}) << pane;
        }
    });
}

TEST(SwitchPane, APaneWithoutFolderKeepsTheProject) {
    TwoPanes t;
    t.host.with_view([&](RootView& view, auto&) {
        // The folder of a pane is optional. The switch itself still happens; only the project
        // stays as it was.
        view.pane_roots[1].reset();
        const std::string before = view.project_root;
        view.switch_pane(1);
        EXPECT_EQ(view.active_pane, 1u);
        EXPECT_EQ(view.project_root, before);
    });
}

}  // namespace
}  // namespace vantorel::shell
