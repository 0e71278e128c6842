// The Review tab on a real root view over temporary git repositories (real git, isolated HOME, no system
// configuration): the change list, the unified and side-by-side diff, the back and mode buttons and the
// row builder of the diff list.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "handlers/side_panel_handlers.hpp"
#include "handlers_root_host.hpp"
#include "platform/ui/window.hpp"
#include "sidebar/review_view.hpp"
#include "sidebar/side_panel.hpp"
#include "sidebar_view_host.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "testing/reference_picture.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/git/git.hpp"
#include "widget_test_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using testing_support::ScopedEnv;
using testing_support::write_file;
using vantorel::frame::theme_color;
using vantorel::handlers::testing::RootHost;
using vantorel::shell::RootView;
using vantorel::sidebar::DiffRows;
using vantorel_core::DiffLine;
using vantorel_core::DiffLineKind;

// The side panel is the host's whole view. Tests that measure rows depend on this default size:
// the huge-list test derives its upper bound on built rows from the height of 480, and tests with
// longer row labels pass a wider window instead.
std::unique_ptr<RootHost> review_host(ui::Size size = {340, 480}) {
    return vantorel::testing::sidebar_view_host(vantorel::sidebar::render_side_panel, size);
}

// Limits for the tests' own change-list reads: 120 seconds and 64 << 20 = 67,108,864 bytes, far
// more than the small repositories here produce, so a slow machine does not shorten a list.
const vantorel_core::GitBounds kGitBounds{{}, std::chrono::seconds(120), std::size_t{64} << 20};

// Runs one git command through the shell, so `args` is split and quoted by shell rules. The ASSERT
// needs a void function and returns from this helper alone: after a failure the caller still runs
// its next steps, and the failed command is in the message because git's own output is discarded.
void git(const fs::path& repo, const std::string& args) {
    const std::string command = vantorel::testing::git_in(repo) + args + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string numbered_lines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

// A repository with uncommitted changes: 12 lines added to docs/ui/guide.md, a top-level file whose three
// lines after an empty one became one, and a changed binary file.
fs::path changed_repository(const fs::path& root) {
    const fs::path repo = root / "changed";
    write_file(repo / "docs" / "ui" / "guide.md", numbered_lines(1, 3));
    write_file(repo / "top.txt", "keep\n\nold one\nold two\nold three\nend\n");
    // The explicit length of 7 keeps the bytes after the embedded NUL, where a plain C string
    // would end. The NUL is also what makes git treat the file as binary.
    write_file(repo / "image.bin", std::string("\x89PNG\0\x01\x02", 7));
    git(repo, "init -q");
    git(repo, "add -A");
    // The commit must come before the rewrites below, as it is the state the changes are counted
    // against.
    git(repo, "commit -q -m one");
    write_file(repo / "docs" / "ui" / "guide.md", numbered_lines(1, 15));
    write_file(repo / "top.txt", "keep\n\nnew one\nend\n");
    write_file(repo / "image.bin", std::string("\x89PNG\0\x03\x04\x05", 8));
    return repo;
}

// Puts a root view on the Review tab of a temporary project. Members are initialised in
// declaration order, so the environment variable is set before the host exists and before the
// constructor body runs git, and it is the last member to be destroyed.
struct ReviewFixture {
    ScopedEnv no_system_config{"GIT_CONFIG_NOSYSTEM", "1"};
    std::unique_ptr<RootHost> host = review_host();
    fs::path repo;

    explicit ReviewFixture(bool with_repository = true) {
        // Without a repository the project is an empty folder, "plain", under the same temporary
        // root. The create_directories call below makes that folder and changes nothing when the
        // repository is already there.
        repo = with_repository ? changed_repository(host->base.root()) : host->base.root() / "plain";
        fs::create_directories(repo);
        host->with_view([&](RootView& view, auto&) {
            view.project_root = repo.string();
            // The change list is read here and stored in the view directly, so it is complete
            // before the first redraw. It reads `project_root`, which therefore has to be assigned
            // first.
            view.review_files = vantorel_core::git_numstat_changes(view.project_root, kGitBounds).entries;
            view.side_panel_tab = 1;
        });
        host->redraw();
    }
    const RootView& view() const { return host->view(); }
    ui::TestWindow& window() { return *host->window; }
};

// Rows are identified by their index in `review_files`, so tests look a path up instead of relying
// on the order git lists files in. A missing path records a failure and returns 0, so the test
// carries on with the first row.
std::size_t row_of(const RootView& view, const std::string& path) {
    for (std::size_t i = 0; i < view.review_files.size(); ++i)
        if (view.review_files[i].path == path) return i;
    ADD_FAILURE() << "no change row " << path;
    return 0;
}

TEST(SidebarReview, OutsideARepositoryShowsTheEmptyState) {
    ReviewFixture fixture(false);
    EXPECT_EQ(fixture.window().find_text("✓").size(), 1u);
    EXPECT_EQ(fixture.window().find_text("No changed files").size(), 1u);
}

// A change list git could not give in time (its time limit, its output bound) is unknown: the tab says so
// and never that no file changed.
TEST(SidebarReview, AnUnknownChangeListIsNeverShownAsNoChanges) {
    ReviewFixture fixture(false);
    fixture.host->with_view([](RootView& view, auto&) {
        // An empty list alone would read as no changes; the flag on the next line is what tells
        // the two states apart.
        view.review_files.clear();
        view.review_changes_known = false;
    });
    fixture.host->redraw();
    EXPECT_TRUE(fixture.window().find_text("No changed files").empty());
    EXPECT_EQ(fixture.window().find_text("Changes could not be read in time").size(), 1u);
}

TEST(SidebarReview, RowsShowTheNameAndBothCounts) {
    ReviewFixture fixture;
    struct Case {
        std::string path;
        std::string text;
    };
    // An element's text joins the texts inside it: the last part of the path, then the added and
    // removed counts. A binary file has no line counts, so its row shows +0-0.
    const std::vector<Case> cases = {
        {"docs/ui/guide.md", "guide.md+12-0"},
        {"top.txt", "top.txt+1-3"},
        {"image.bin", "image.bin+0-0"},
    };
    ASSERT_EQ(fixture.view().review_files.size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fixture.window().element({{"review", row_of(fixture.view(), c.path)}}).text, c.text);
    }
}

TEST(SidebarReview, ARowOpensTheDiffAndBackKeepsIt) {
    ReviewFixture fixture;
    fixture.window().click({{"review", row_of(fixture.view(), "docs/ui/guide.md")}});
    EXPECT_EQ(fixture.view().review_path, std::optional<std::string>("docs/ui/guide.md"));
    EXPECT_EQ(fixture.window().element({"review-back"}).text, "‹ guide.md");
    EXPECT_EQ(fixture.window().element({"diff-mode"}).text, "Split view");
    // A copy, not a reference, because it is compared with the view's diff again after the back
    // button.
    const std::vector<DiffLine> diff = fixture.view().review_diff;
    // The file grew from 3 lines to 15, so 12 lines are marked as added.
    EXPECT_EQ(std::count_if(diff.begin(), diff.end(), [](const DiffLine& l) { return l.kind == DiffLineKind::Added; }),
              12);

    fixture.window().click({"review-back"});
    EXPECT_FALSE(fixture.view().review_path.has_value());
    EXPECT_EQ(fixture.view().review_diff, diff);
    for (std::uint64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fixture.window().find({{"review", i}}).size(), 1u);
    }
}

// A change list of 20,000 files builds only the rows in view, and a row far down is reached by scrolling
// and opens its own diff.
TEST(SidebarReview, AHugeChangeListBuildsOnlyTheRowsInView) {
    ReviewFixture fixture(false);
    constexpr std::size_t kFiles = 20000;
    fixture.host->with_view([&](RootView& view, auto&) {
        view.review_files.clear();
        // The added count equals the index, so a row's text proves which entry it was built from:
        // the last one reads +19999-1.
        for (std::size_t i = 0; i < kFiles; ++i)
            view.review_files.push_back({"src/file_" + std::to_string(i) + ".cpp", static_cast<std::uint32_t>(i), 1});
    });
    fixture.host->redraw();
    EXPECT_EQ(fixture.window().element({{"review", 0}}).text, "file_0.cpp+0-1");
    const std::size_t built = fixture.view().review_list_state.rendered_item_count();
    // Without this lower bound, a list that built nothing would also pass the check below.
    EXPECT_GT(built, 0u);
    EXPECT_LT(built, 200u) << "a 480 px panel holds a few dozen rows";
    EXPECT_TRUE(fixture.window().find({{"review", kFiles - 1}}).empty());

    // Scrolling changes the list state, and the redraw after it builds the rows at the new
    // position; the last row cannot be found or clicked before that.
    fixture.host->with_view([&](RootView& view, auto&) { view.review_list_state.scroll_to_reveal_item(kFiles - 1); });
    fixture.host->redraw();
    EXPECT_EQ(fixture.window().element({{"review", kFiles - 1}}).text, "file_19999.cpp+19999-1");
    EXPECT_TRUE(fixture.window().find({{"review", 0}}).empty());
    fixture.window().click({{"review", kFiles - 1}});
    // The listed files do not exist on disk, so the opened path is checked here and not the diff's
    // content.
    EXPECT_EQ(fixture.view().review_path, std::optional<std::string>("src/file_19999.cpp"));
}

TEST(SidebarReview, TheModeButtonSwitchesTheLayoutAndResetsTheList) {
    ReviewFixture fixture;
    fixture.window().click({{"review", row_of(fixture.view(), "top.txt")}});
    // The key is made from the line count, the layout and the path. Here it must match the unified
    // layout, as the mode button has not been pressed yet.
    EXPECT_EQ(fixture.view().diff_list_key,
              vantorel::sidebar::diff_list_reset_key(fixture.view().review_diff.size(), false, "top.txt"));
    fixture.window().click({"diff-mode"});
    EXPECT_TRUE(fixture.view().diff_split);
    EXPECT_EQ(fixture.window().element({"diff-mode"}).text, "Unified view");
    // Three removed lines against one added line: the first pair shares a row, the others stand alone.
    const ui::ElementInfo first = fixture.window().element_with_text("old one");
    const ui::ElementInfo added = fixture.window().element_with_text("new one");
    const ui::ElementInfo second = fixture.window().element_with_text("old two");
    EXPECT_EQ(first.bounds.origin.y, added.bounds.origin.y);
    // The second removed line has no added partner left, so it sits in a row below the shared one.
    EXPECT_GT(second.bounds.origin.y, first.bounds.origin.y);
}

TEST(SidebarReview, TheModeButtonReturnsAScrolledListToTheTop) {
    ReviewFixture fixture;
    // The diff is put into the view by hand, with no git involved, so its line count is exact: 1
    // removed, 1 added and 80 context lines make 82 unified rows.
    fixture.host->with_view([](RootView& view, auto&) {
        view.review_path = "long.txt";
        view.review_diff.clear();
        // Pairing makes one row of the first two lines: the split rows plus the layout's term give the
        // unified count again, and the mode change must reset the list all the same.
        view.review_diff.push_back({"gone", DiffLineKind::Removed});
        view.review_diff.push_back({"new", DiffLineKind::Added});
        for (int i = 0; i < 80; ++i) view.review_diff.push_back({"context " + std::to_string(i), DiffLineKind::Context});
    });
    fixture.host->redraw();
    // The wheel event is aimed 120 px below the back button's centre, over the diff list and not
    // the header. The negative delta moves towards later lines.
    fixture.window().scroll_wheel(fixture.window().center_of({"review-back"}) + ui::Point{0, 120}, {0, -500});
    fixture.window().run_until_idle();
    // The list must really have left the top, or the zero expected after the mode change would
    // prove nothing.
    ASSERT_GT(fixture.view().diff_list_state.first_visible_index(), 0u);
    fixture.window().click({"diff-mode"});
    EXPECT_EQ(fixture.view().diff_list_state.first_visible_index(), 0u);
    // The removed and added lines share one row, and with the 80 context lines that makes 81.
    EXPECT_EQ(fixture.view().diff_list_state.item_count(), 81u);
}

TEST(SidebarReview, TheLastCommitStandsInForAFileWithoutChanges) {
    ScopedEnv no_system_config{"GIT_CONFIG_NOSYSTEM", "1"};
    auto host = review_host();
    const fs::path repo = host->base.root() / "committed";
    write_file(repo / "a.txt", "one\n");
    git(repo, "init -q");
    git(repo, "add -A");
    git(repo, "commit -q -m one");
    write_file(repo / "a.txt", "one\ntwo\n");
    // Committing the second version leaves the working tree clean, so the added line "two" can
    // come from the last commit's diff alone.
    git(repo, "commit -q -am two");
    host->with_view([&](RootView& view, auto&) {
        view.project_root = repo.string();
        view.side_panel_tab = 1;
        // Called directly, because a file without changes has no row in the list to click.
        vantorel::handlers::open_review_diff(view, "a.txt");
    });
    host->redraw();
    const std::vector<DiffLine>& diff = host->view().review_diff;
    EXPECT_NE(std::find(diff.begin(), diff.end(), DiffLine{"two", DiffLineKind::Added}), diff.end());
}

// A repository whose project is its folder "app": names git would quote, a staged rename, and a change
// outside the project that the project's list leaves out.
fs::path monorepo(const fs::path& root) {
    const fs::path repo = root / "mono";
    write_file(repo / "app" / "한글 파일.txt", "one\n");
    write_file(repo / "app" / "tab\tand \"quote\".txt", "one\n");
    write_file(repo / "app" / "old_name.txt", "a\nb\nc\nd\ne\nf\n");
    write_file(repo / "other" / "outside.txt", "x\n");
    git(repo, "init -q");
    git(repo, "add -A");
    git(repo, "commit -q -m one");
    write_file(repo / "app" / "한글 파일.txt", "one\ntwo\n");
    write_file(repo / "app" / "tab\tand \"quote\".txt", "one\ntwo\n");
    // The move is staged, while the edit of the new file below stays in the working tree, so the
    // row has to combine both. Five of the six lines are unchanged, which keeps the files similar
    // enough for git to report a rename, and "f" becoming "F" counts as +1-1.
    git(repo, "mv app/old_name.txt app/new_name.txt");
    write_file(repo / "app" / "new_name.txt", "a\nb\nc\nd\ne\nF\n");
    write_file(repo / "other" / "outside.txt", "x\ny\n");
    return repo;
}

// The project's own changes only, each row naming its file readably (a rename by both names), and each
// row's diff read on a real worker thread while the window keeps drawing.
TEST(SidebarReview, AProjectInsideARepositoryListsAndDiffsItsOwnChanges) {
    ScopedEnv no_system_config{"GIT_CONFIG_NOSYSTEM", "1"};
    auto host = review_host({420, 480});
    // Diffs are now read off the main thread and arrive some time after the click, which is why
    // the loop below waits for them.
    host->use_real_threads();
    const fs::path repo = monorepo(host->base.root());
    host->with_view([&](RootView& view, auto&) {
        // The project is the subfolder, so the listed paths are relative to it: "new_name.txt",
        // not "app/new_name.txt".
        view.project_root = (repo / "app").string();
        view.review_files = vantorel_core::git_numstat_changes(view.project_root, kGitBounds).entries;
        view.side_panel_tab = 1;
    });
    host->redraw();
    struct Case {
        std::string path;
        std::string row;
        std::string back;
        std::string added;
    };
    // A renamed file is looked up by its new path though its row shows both names. A tab in a name
    // is drawn as the visible symbol U+2409, while the path itself keeps the real tab.
    const std::vector<Case> cases = {
        {"new_name.txt", "old_name.txt → new_name.txt+1-1", "‹ old_name.txt → new_name.txt", "F"},
        {"tab\tand \"quote\".txt", "tab\u2409and \"quote\".txt+1-0", "‹ tab\u2409and \"quote\".txt", "two"},
        {"한글 파일.txt", "한글 파일.txt+1-0", "‹ 한글 파일.txt", "two"},
    };
    // Three entries: the changed file under "other" is not among them.
    ASSERT_EQ(host->view().review_files.size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::size_t row = row_of(host->view(), c.path);
        EXPECT_EQ(host->window->element({{"review", row}}).text, c.row);
        host->window->click({{"review", row}});
        EXPECT_EQ(host->window->element({"review-back"}).text, c.back);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Each round gives the worker 5 ms of real time, then moves the window's clock 50 ms and
        // runs its pending work so the result can reach the view. The wait relies on a click
        // emptying the previous file's diff, since going back keeps it; after 30 seconds the
        // checks below fail instead of hanging.
        while (host->view().review_diff.empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            host->window->advance_clock(std::chrono::milliseconds(50));
            host->window->run_until_idle();
        }
        const std::vector<DiffLine>& diff = host->view().review_diff;
        EXPECT_NE(std::find(diff.begin(), diff.end(), DiffLine{c.added, DiffLineKind::Added}), diff.end());
        EXPECT_FALSE(host->window->find_text(c.added).empty()) << "the diff is drawn";
        // Returns to the change list, where the next case finds its row.
        host->window->click({"review-back"});
    }
}

// git's output for a diff past the bound is cut off: the tab says so, with the file's counts, and keeps
// no line of it.
TEST(SidebarReview, ADiffTooLargeToShowSaysSoWithItsCounts) {
    ScopedEnv no_system_config{"GIT_CONFIG_NOSYSTEM", "1"};
    auto host = review_host({420, 480});
    const fs::path repo = host->base.root() / "large";
    write_file(repo / "big.txt", "start\n");
    git(repo, "init -q");
    git(repo, "add -A");
    git(repo, "commit -q -m one");
    std::string big;
    // 99 characters and a newline make 100 bytes a line, so the loop stops at most 100 bytes past
    // the limit. The diff is larger still, as git puts a "+" before each added line.
    const std::string line(99, 'x');
    while (big.size() <= vantorel::handlers::kReviewDiffByteLimit) big += line + "\n";
    write_file(repo / "big.txt", big);
    host->with_view([&](RootView& view, auto&) {
        view.project_root = repo.string();
        view.review_files = vantorel_core::git_numstat_changes(view.project_root, kGitBounds).entries;
        view.side_panel_tab = 1;
    });
    host->redraw();
    ASSERT_EQ(host->view().review_files.size(), 1u);
    // The number of added lines follows from the byte limit, so it is taken from the change list
    // and not written out. The one removed line is "start".
    const std::string added = "+" + std::to_string(host->view().review_files[0].added);
    host->window->click({{"review", 0}});
    EXPECT_TRUE(host->view().review_diff_too_large);
    EXPECT_TRUE(host->view().review_diff.empty());
    EXPECT_EQ(host->window->element({"review-too-large"}).text, "Too large to show" + added + "-1");
}

// Row builder: each row shown alone under an id of its own.
TEST(SidebarReviewRows, EachKindAndSplitCase) {
    // Unified rows map one to one to these six lines. Pairing gives five split rows: the hunk, two
    // context rows, "gone" beside "new", and "also gone" beside an empty side.
    const std::vector<DiffLine> lines = {
        {"@@ -1,5 +1,3 @@", DiffLineKind::HunkHeader}, {"keep", DiffLineKind::Context}, {"", DiffLineKind::Context},
        {"gone", DiffLineKind::Removed},          {"also gone", DiffLineKind::Removed}, {"new", DiffLineKind::Added},
    };
    struct Case {
        const char* name;
        bool split;
        std::size_t index;
        std::string text;
        std::size_t colour;  // of the row's text (unified) or 0 when not checked
    };
    // The unified layout marks lines with ASCII "-" and "+", the split layout with the wider "−"
    // and "＋". An empty side still contributes two spaces, hence the end of "−also gone  ".
    const std::vector<Case> cases = {
        {"hunk", false, 0, " @@ -1,5 +1,3 @@", 9},
        {"context", false, 1, " keep", 8},
        {"empty line keeps a space", false, 2, "  ", 8},
        {"removed", false, 3, "-gone", 16},
        {"added", false, 5, "+new", 21},
        {"past the end", false, 6, "", 0},
        {"split hunk", true, 0, "@@ -1,5 +1,3 @@", 9},
        {"split context on both sides", true, 1, " keep keep", 0},
        {"split pair", true, 3, "−gone＋new", 0},
        {"split removed alone", true, 4, "−also gone  ", 0},
        {"split past the end", true, 9, "", 0},
    };
    auto unified = std::make_shared<const std::vector<DiffLine>>(lines);
    auto split = std::make_shared<const std::vector<vantorel_core::DiffRow>>(vantorel_core::pair_diff_lines(lines));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both forms are handed over together and `c.split` picks the one that `c.index` counts
        // in. `rows` is declared before the host, whose render callback refers to it, so it
        // outlives the host.
        DiffRows rows{unified, split, c.split};
        RootHost host(
            [&](RootView&, ui::Window& window, ui::Context<RootView>&) {
                // A fixed rem size keeps row heights, and so the height checks below, independent
                // of any default.
                window.set_rem_size(15);
                return ui::div().flex().flex_col().w(ui::px(400)).child(
                    vantorel::sidebar::review_diff_row(rows, c.index).id("row"));
            },
            {420, 80});
        const ui::ElementInfo row = host.window->element({"row"});
        EXPECT_EQ(row.text, c.text);
        if (c.colour != 0) {
            EXPECT_EQ(row.text_color, theme_color(c.colour));
        }
        // An index past the end still gives an element that can be found by its id, but it takes
        // no space.
        if (c.text.empty()) {
            EXPECT_EQ(row.bounds.size.height, 0.0f);
        }
        // An empty source line must keep the height of a line of text and not collapse. `name` is
        // a C string, so it is compared through std::string by content and not by address.
        if (c.name == std::string("empty line keeps a space")) {
            EXPECT_GT(row.bounds.size.height, 8.0f);
        }
    }
}

TEST(SidebarReviewPicture, SplitDiffOfTheFixtureFile) {
    vantorel::testing::ThemeGuard theme;
    ReviewFixture fixture;
    fixture.window().click({{"review", row_of(fixture.view(), "top.txt")}});
    // The fixture starts in the unified layout, so one click on the mode button gives the split
    // one. The picture also depends on the fixture's default window size and on the content of
    // top.txt.
    fixture.window().click({"diff-mode"});
    EXPECT_TRUE(testing_support::matches_reference_picture(
        fixture.window().pixels(), fs::path(VANTOREL_TEST_FIXTURES) / "sidebar_review_split.png",
        fs::path(VANTOREL_BINARY_DIR) / "sidebar_review_split.actual.png"));
}

}  // namespace
