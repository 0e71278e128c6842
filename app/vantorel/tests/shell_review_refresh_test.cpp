// Review shows the project as it is: the program's own writes (an editor save, a new file, a rename) and
// every showing of the tab (its button, "/review", the palette's "Review changes") read the change list
// again, and a diff that is shown is read again with the new list, so its lines match its row's counts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "handlers/open_file.hpp"
#include "handlers/side_panel_handlers.hpp"
#include "handlers_root_host.hpp"
#include "shell/rename_field.hpp"
#include "sidebar/side_panel.hpp"
#include "sidebar_view_host.hpp"
#include "state/root_view.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/git/git.hpp"

namespace vantorel::shell {
namespace {

namespace fs = std::filesystem;
using handlers::testing::RootHost;
using testing_support::write_file;

void git(const fs::path& repo, const std::string& args) {
    const std::string command = vantorel::testing::git_in(repo) + args + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A window whose side panel shows a clean repository with two files in its one commit, "a.txt" and "b.txt".
struct ReviewWindow {
    testing_support::ScopedEnv no_system_config{"GIT_CONFIG_NOSYSTEM", "1"};
    std::unique_ptr<RootHost> host = vantorel::testing::sidebar_view_host(sidebar::render_side_panel, {340, 480});
    fs::path repo = host->base.root() / "clean";

    ReviewWindow() {
        write_file(repo / "a.txt", "one\n");
        write_file(repo / "b.txt", "two\n");
        git(repo, "init -q");
        git(repo, "add -A");
        git(repo, "commit -q -m one");
        host->with_view([&](RootView& view, auto&) { view.show_project(repo.string()); });
        host->redraw();
    }
    // One update step of the window, as its loop runs it.
    void step() {
        host->with_view([](RootView& view, auto& cx) { pump_events(view, cx); });
        host->redraw();
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> paths;
        for (const auto& entry : host->view().review_files) paths.push_back(entry.path);
        return paths;
    }
};

TEST(ReviewRefresh, TheProgramsOwnWritesShowInReview) {
    struct Case {
        const char* name;
        std::function<void(ReviewWindow&)> write;
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases = {
        {"editor save",
         [](ReviewWindow& w) {
             w.host->with_view([](RootView& view, auto& cx) {
                 handlers::open_file(view, "a.txt", cx);
                 view.open_file->buffer.text = "one\nmore\n";
                 view.save_editor_file(cx);
             });
         },
         {"a.txt"}},
        {"rename",
         [](ReviewWindow& w) {
             w.host->with_view([](RootView& view, auto& cx) { commit_rename_field(view, {"b.txt", true, "c.txt"}, cx); });
         },
         {"b.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReviewWindow w;
        // One commit and nothing changed: nothing to list.
        ASSERT_EQ(w.listed(), std::vector<std::string>{});
        c.write(w);
        EXPECT_EQ(w.listed(), c.listed);
    }
}

TEST(ReviewRefresh, EveryShowingOfReviewReadsTheChangesAgain) {
    struct Case {
        const char* name;
        std::function<void(ReviewWindow&)> show;
    };
    const std::vector<Case> cases = {
        {"the tab's button", [](ReviewWindow& w) { w.host->window->click({{"side-tab", 1}}); }},
        {"/review", [](ReviewWindow& w) { w.host->with_view([](RootView& v, auto&) { v.run_builtin_slash("review"); }); }},
        {"the palette's Review changes",
         [](ReviewWindow& w) {
             w.host->with_view([](RootView& v, auto& cx) {
                 v.palette_open = true;
                 v.palette_query = "Review changes";
                 v.palette_selection = 0;
                 v.run_palette_item(cx);
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReviewWindow w;
        // Another program changes one file, then the other, while Review is hidden and while it is shown.
        for (const auto& [tab, file] : {std::pair<std::uint8_t, const char*>{0, "b.txt"}, {1, "a.txt"}}) {
            SCOPED_TRACE(file);
            w.host->with_view([&](RootView& v, auto&) { v.side_panel_tab = tab; });
            git(w.repo, "checkout -q -- .");
            write_file(w.repo / file, "changed\n");
            const std::vector<std::string> before = w.listed();
            w.step();
            ASSERT_EQ(w.listed(), before) << "no read without a showing";
            c.show(w);
            w.step();
            EXPECT_EQ(w.host->view().side_panel_tab, 1);
            EXPECT_EQ(w.listed(), std::vector<std::string>{file});
        }
    }
}

TEST(ReviewRefresh, AShownDiffIsReadAgainWithItsRow) {
    ReviewWindow w;
    w.host->with_view([](RootView& v, auto& cx) {
        handlers::open_file(v, "a.txt", cx);
        v.open_file->buffer.text = "one\nsecond\n";
        v.save_editor_file(cx);
    });
    ASSERT_EQ(w.listed(), (std::vector<std::string>{"a.txt"}));
    w.host->with_view([](RootView& v, auto&) { handlers::open_review_diff(v, v.review_files.front()); });
    const auto added = [&] {
        std::vector<std::string> lines;
        for (const auto& line : w.host->view().review_diff)
            if (line.kind == vantorel_core::DiffLineKind::Added) lines.push_back(line.text);
        return lines;
    };
    ASSERT_EQ(added(), (std::vector<std::string>{"second"}));

    w.host->with_view([](RootView& v, auto& cx) {
        v.open_file->buffer.text = "one\nsecond\nthird\n";
        v.save_editor_file(cx);
    });
    EXPECT_EQ(w.host->view().review_entry->added, 2u);
    EXPECT_EQ(added(), (std::vector<std::string>{"second", "third"}));
}

// An open diff is read again on every refresh of the list, also once its file is no longer changed: it then
// shows what git gives for the file now (the last commit's change, or none), never the lines it had.
TEST(ReviewRefresh, AnOpenDiffFollowsItsFileWhenItsChangeIsGone) {
    struct Case {
        const char* name;
        std::function<void(ReviewWindow&)> undo;
        std::vector<std::string> added;
    };
    const std::vector<Case> cases = {
        {"the editor saves the committed text again",
         [](ReviewWindow& w) {
             w.host->with_view([](RootView& v, auto& cx) {
                 v.open_file->buffer.text = "one\n";
                 v.save_editor_file(cx);
             });
         },
         {}},
        {"a revert outside the editor",
         [](ReviewWindow& w) {
             git(w.repo, "checkout -q -- a.txt");
             w.host->with_view([](RootView& v, auto&) { v.refresh_project(); });
         },
         {}},
        {"a commit of the change: the last commit's diff",
         [](ReviewWindow& w) {
             git(w.repo, "commit -q -am two");
             write_file(w.repo / "b.txt", "two\nthree\n");
             w.host->with_view([](RootView& v, auto&) { v.refresh_project(); });
         },
         {"second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReviewWindow w;
        w.host->with_view([](RootView& v, auto& cx) {
            handlers::open_file(v, "a.txt", cx);
            v.open_file->buffer.text = "one\nsecond\n";
            v.save_editor_file(cx);
            handlers::open_review_diff(v, v.review_files.front());
        });
        ASSERT_FALSE(w.host->view().review_diff.empty());
        c.undo(w);
        std::vector<std::string> added;
        for (const auto& line : w.host->view().review_diff)
            if (line.kind == vantorel_core::DiffLineKind::Added) added.push_back(line.text);
        EXPECT_EQ(added, c.added);
        EXPECT_EQ(w.host->view().review_path, std::optional<std::string>("a.txt"));
        EXPECT_TRUE(w.host->view().review_diff_known);
    }
}

}  // namespace
}  // namespace vantorel::shell
