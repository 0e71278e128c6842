// The right side panel on a real root view whose project is a temporary folder tree: the tabs and the
// collapse button, the Files list and its resets, the tree rows with "＠", and the file menu's items with
// editors on a temporary PATH and the desktop trash of the headless services.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "file_tree/file_tree.hpp"
#include "handlers/open_file.hpp"
#include "handlers/side_panel_handlers.hpp"
#include "engine_test_support.hpp"
#include "handlers_root_host.hpp"
#include "platform/ui/list.hpp"
#include "platform/ui/window.hpp"
#include "sidebar/file_menu.hpp"
#include "shell/rename_field.hpp"
#include "sidebar/side_panel.hpp"
#include "sidebar_view_host.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "testing/reference_picture.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/store/settings.hpp"
#include "widget_test_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using testing_support::read_file;
using testing_support::ScopedEnv;
using testing_support::write_file;
using vantorel::frame::theme_color;
using vantorel::handlers::testing::RootHost;
using vantorel::shell::RootView;
using vantorel::testing::numbered;
using vantorel::testing::pointer_away;

// Each call makes a new host with its own temporary base folder, and the tests build their project
// below that folder. The default size shows just part of a long list, which the scrolling and
// large-tree tests need.
std::unique_ptr<RootHost> panel_host(ui::Size size = {340, 520}) {
    return vantorel::testing::sidebar_view_host(vantorel::sidebar::render_side_panel, size, true);
}

// Points the view at `root` and scans it.
void use_project(RootHost& host, const fs::path& root) {
    // The scan runs inside this call, so the tree is complete before the redraw and the tests can
    // look up rows right afterwards. The tab and the open flag are set too, because the file rows
    // belong to tab 0 of an open panel.
    host.with_view([&](RootView& view, auto&) {
        view.project_root = root.string();
        view.file_tree = file_tree::scan_project(view.project_root, vantorel::shell::kProjectScanLimit);
        view.side_panel_tab = 0;
        view.side_panel_open = true;
    });
    host.redraw();
}

// Expands every folder on the way to `file`.
void reveal(RootHost& host, const std::string& file) {
    // Call it after use_project, which replaces the whole tree and with it the set of open
    // folders.
    host.with_view([&](RootView& view, auto&) {
        // Stops at each slash in turn: "docs/guide/intro.md" opens "docs" and then "docs/guide". A
        // file at the top has no slash and opens nothing. Inserting into the set, unlike
        // toggle_dir, leaves a folder open that already was.
        for (std::size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1))
            view.file_tree.expanded.insert(file.substr(0, slash));
    });
    host.redraw();
}

// The row index of `path` among the visible entries.
std::size_t row_of(const RootHost& host, const std::string& path) {
    // The index is the number in the row's "ft" id, so it is good just until a folder opens or
    // closes or the project is scanned again. Look it up anew after such a change.
    const auto visible = host.view().file_tree.visible_entries();
    for (std::size_t i = 0; i < visible.size(); ++i)
        if (visible[i]->path == path) return i;
    // Marks the test as failed but lets it run on with row 0, so later failures of the same test
    // may be mere consequences of this one.
    ADD_FAILURE() << "no visible row " << path;
    return 0;
}

// A point at the right end of a row: an open menu lies over the left part of the rows below its own.
ui::Point row_end(RootHost& host, std::size_t row) {
    // The row must be built at this moment: the list makes elements for the rows near the view and
    // not for the rest.
    const ui::Bounds bounds = host.window->element({{"ft", row}}).bounds;
    return {bounds.right() - 8, bounds.center().y};
}

// A full press and release of the right button, then the pending work, so the caller can check the
// view and the drawn menu straight away.
void right_press(RootHost& host, std::size_t row) {
    const ui::Point at = row_end(host, row);
    host.window->mouse_down(at, ui::MouseButton::Right);
    host.window->mouse_up(at, ui::MouseButton::Right);
    host.window->run_until_idle();
}

// The ids of the menu's items, top to bottom.
std::vector<std::string> menu_items(RootHost& host) {
    // Each item is stored with its vertical position first, so the plain pair sort below puts the
    // items in the order they have on screen, whatever order the names are searched in.
    std::vector<std::pair<float, std::string>> found;
    // Tries the numbers 0 to 7 for every name, and a number that is not drawn adds nothing. An
    // entry reads like "fm-ed 1 ↗Zed": name, number, then the text shown.
    for (const char* name : {"fm-inapp", "fm-default", "fm-ed", "fm-reveal", "fm-new", "fm-rename", "fm-delete"})
        for (std::uint64_t i = 0; i < 8; ++i)
            for (const ui::ElementInfo& item : host.window->find({{name, i}}))
            found.emplace_back(item.bounds.origin.y,
                               item.id_path.back().name + (item.id_path.back().number
                                                                ? " " + std::to_string(*item.id_path.back().number)
                                                                : std::string()) +
                                   " " + item.text);
    std::sort(found.begin(), found.end());
    std::vector<std::string> items;
    for (auto& [y, text] : found) items.push_back(text);
    return items;
}

// A small program standing in for an editor: appends its arguments, one a line, to `out`.
void write_editor(const fs::path& dir, const std::string& name, const fs::path& out) {
    // The script is made executable by its owner, which the editor search and the launch both
    // need. The path `out` must not contain a single quote, since it stands between single quotes
    // in the script.
    fs::create_directories(dir);
    // The shell's printf repeats its format for each argument, so a path wrongly split at a space
    // would give two lines. Appending keeps the lines of several launches in one file.
    write_file(dir / name, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + out.string() + "'\n");
    fs::permissions(dir / name, fs::perms::owner_all);
}

// Choosing a tab also opens a closed panel, and the collapse button both closes it and writes that
// to the settings file.
TEST(SidePanelHeader, TabsOpenThePanelAndCollapseSaves) {
    auto host = panel_host();
    EXPECT_EQ(host->window->element({"collapse-right"}).text, "(Ctrl+Alt+B)▶");
    struct Case {
        std::uint64_t tab;
        bool start_open;
    };
    // The cases share one host and their order matters: the first leaves tab 1 active, so the
    // second really switches back to tab 0. The last opens the panel on the tab that was already
    // chosen.
    for (const Case c : {Case{1, false}, Case{0, true}, Case{0, false}}) {
        SCOPED_TRACE(c.tab);
        host->with_view([&](RootView& view, auto&) { view.side_panel_open = c.start_open; });
        host->redraw();
        host->window->click({{"side-tab", c.tab}});
        // Takes the pointer off the tab before the colours are read, so that a hover look cannot
        // be mistaken for the active one.
        pointer_away(*host);
        EXPECT_EQ(host->view().side_panel_tab, c.tab);
        EXPECT_TRUE(host->view().side_panel_open);
        const ui::ElementInfo active = host->window->element({{"side-tab", c.tab}});
        // With two tabs numbered 0 and 1, the difference from 1 is the other tab.
        const ui::ElementInfo other = host->window->element({{"side-tab", 1 - c.tab}});
        EXPECT_EQ(active.background, theme_color(4));
        EXPECT_EQ(active.text_color, theme_color(6));
        EXPECT_FALSE(other.background.has_value());
        EXPECT_EQ(other.text_color, theme_color(8));
    }
    host->window->click({"collapse-right"});
    EXPECT_FALSE(host->view().side_panel_open);
    // Reads the settings back from the file, since the flag in the view would not show that the
    // choice was saved.
    EXPECT_FALSE(vantorel_core::settings_load(host->base.settings_file()).side_panel_open);
}

// A project without files draws a text and a picture in place of the list.
TEST(SidePanelFiles, EmptyProjectShowsTheEmptyStateAndKeepsTheKey) {
    auto host = panel_host();
    const fs::path root = host->base.root() / "empty";
    fs::create_directories(root);
    use_project(*host, root);
    EXPECT_EQ(host->window->find_text("No files to show").size(), 1u);
    EXPECT_EQ(host->window->find_text("📂").size(), 1u);
    // Where a list is drawn, the key in these tests equals the number of visible rows. Here it
    // stays at the largest value and does not become 0, so a list drawn later finds a key that
    // differs from its row count.
    EXPECT_EQ(host->view().file_list_key, std::numeric_limits<std::uint64_t>::max());
}

// A folder opened or closed keeps the rows in view where they were; another project starts at its top.
TEST(SidePanelFiles, OpeningAFolderKeepsTheViewAnotherProjectStartsAtTheTop) {
    auto host = panel_host();
    const fs::path root = host->base.root() / "tree";
    // Numbers from 100 to 159 all have three digits, so sorting by name is sorting by number.
    for (int i = 0; i < 60; ++i) write_file(root / ("f" + std::to_string(100 + i) + ".txt"), "x");
    write_file(root / "zz" / "inner.txt", "x");
    use_project(*host, root);
    // The first render resets the list, though nothing was scrolled.
    EXPECT_EQ(host->view().file_list_key, 61u);
    // The 60 files and the closed folder "zz" make 61 rows; "inner.txt" is not counted until its
    // folder opens.
    EXPECT_EQ(host->view().side_list_state.item_count(), 61u);

    // The negative distance scrolls towards the end of the list.
    host->window->scroll_wheel(host->window->center_of({{"ft", 0}}), {0, -600});
    host->window->run_until_idle();
    const std::size_t scrolled = host->view().side_list_state.first_visible_index();
    // If the list had not moved, the comparisons below would hold at 0 even for a view that jumps
    // to the top.
    ASSERT_GT(scrolled, 0u);
    // A redraw with nothing changed must not reset the position either.
    host->redraw();
    EXPECT_EQ(host->view().side_list_state.first_visible_index(), scrolled);

    // Opening "zz" adds one row, so the key goes from 61 to 62. The list has to take the new count
    // and still keep its first visible row.
    host->with_view([](RootView& view, auto&) { view.file_tree.toggle_dir("zz"); });
    host->redraw();
    EXPECT_EQ(host->view().file_list_key, 62u);
    EXPECT_EQ(host->view().side_list_state.first_visible_index(), scrolled) << "opening a folder keeps the view";
    host->with_view([](RootView& view, auto&) { view.file_tree.toggle_dir("zz"); });
    host->redraw();
    EXPECT_EQ(host->view().side_list_state.first_visible_index(), scrolled) << "closing it too";

    // The second project is long enough to scroll as well. A position left over from the first
    // would therefore be possible, and the check for 0 means something.
    const fs::path other = host->base.root() / "other";
    for (int i = 0; i < 60; ++i) write_file(other / ("g" + std::to_string(100 + i) + ".txt"), "x");
    host->with_view([&](RootView& view, auto&) { view.show_project(other.string()); });
    host->redraw();
    EXPECT_EQ(host->view().side_list_state.first_visible_index(), 0u) << "another project starts at its top";
    // Position 0 alone could still be the old project's list; the name "g100" shows that the rows
    // are the new ones.
    EXPECT_NE(host->window->element({{"ft", 0}}).text.find("g100"), std::string::npos);
}

// The list knows of 2000 rows but makes elements for those near the view, which keeps the drawing
// work independent of the project's size.
TEST(SidePanelFiles, ALargeTreeBuildsOnlyTheRowsInView) {
    auto host = panel_host();
    const fs::path root = host->base.root() / "large";
    for (int i = 0; i < 2000; ++i) write_file(root / ("file" + std::to_string(10000 + i) + ".txt"), "");
    use_project(*host, root);
    EXPECT_EQ(host->view().file_list_key, 2000u);
    // The bounds are loose on purpose: how many rows fit depends on the row height and on what the
    // list builds beyond the edges. More than 5 shows that the list is filled, fewer than 100 that
    // it is not built whole.
    EXPECT_LT(numbered(*host->window, "ft"), 100u);
    EXPECT_GT(numbered(*host->window, "ft"), 5u);
    EXPECT_TRUE(host->window->find({{"ft", 1999}}).empty());
}

// Checks the glyph of a closed and of an open folder, and how far a row three levels down is moved
// in.
TEST(SidePanelTree, RowsIndentByDepthAndShowTheirGlyphs) {
    auto host = panel_host();
    const fs::path root = host->base.root() / "deep";
    write_file(root / "a" / "b" / "c" / "d" / "leaf.txt", "x");
    use_project(*host, root);
    EXPECT_EQ(host->window->element({{"ft", 0}}).text, "▸a");
    host->with_view([](RootView& view, auto&) {
        // The three parents are opened and "d" stays closed, so "d" is visible and "leaf.txt" is
        // not.
        for (const char* dir : {"a", "a/b", "a/b/c"}) view.file_tree.toggle_dir(dir);
    });
    host->redraw();
    const std::size_t d = row_of(*host, "a/b/c/d");
    const ui::ElementInfo row = host->window->element({{"ft", d}});
    // This search by text needs the glyph to be there once: the three open parents show "▾", and
    // "d" is the one folder left with "▸".
    const ui::ElementInfo glyph = host->window->element_with_text("▸");
    EXPECT_EQ(row.text, "▸d");
    // The distance is measured from the row's own left edge, so it is the indent of depth 3 plus
    // any padding before the glyph, wherever the panel lies.
    EXPECT_FLOAT_EQ(glyph.bounds.origin.x - row.bounds.origin.x, 40.0f);
    EXPECT_EQ(host->window->element({{"ft", 0}}).text, "▾a");
}

TEST(SidePanelTree, TheMenuFollowsRightPressesOnFilesOnly) {
    auto host = panel_host();
    const fs::path root = host->base.root() / "menu";
    write_file(root / "docs" / "guide.md", "x");
    write_file(root / "a.txt", "x");
    write_file(root / "b.txt", "x");
    use_project(*host, root);
    struct Step {
        const char* name;
        std::string row;
        std::optional<std::string> menu;
    };
    // The steps build on each other. The menu opened on "a.txt" survives the press on the folder,
    // moves to "b.txt", and closes when "b.txt" is pressed again.
    const std::vector<Step> steps = {
        {"open on a file", "a.txt", "a.txt"},
        {"a folder does nothing", "docs", "a.txt"},
        {"move to another file", "b.txt", "b.txt"},
        {"close on the same file", "b.txt", std::nullopt},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        right_press(*host, row_of(*host, step.row));
        EXPECT_EQ(host->view().file_menu_path, step.menu);
        // Checks the drawn menu as well as the path in the view; the delete item stands for the
        // whole menu.
        EXPECT_EQ(host->window->find({{"fm-delete", 0}}).size(), step.menu ? 1u : 0u);
    }
    // A left click on any row closes a menu, a folder row too.
    right_press(*host, row_of(*host, "a.txt"));
    // Clicks at the right end of the row, where the open menu does not cover it. The one click
    // closes the menu and also does the row's own work of opening the folder.
    host->window->click(row_end(*host, row_of(*host, "docs")));
    EXPECT_FALSE(host->view().file_menu_path.has_value());
    EXPECT_TRUE(host->view().file_tree.expanded.contains("docs"));
}

// One click on the button of a row does three things: it changes the list of mentioned files,
// opens the row's file and closes the menu.
TEST(SidePanelTree, TheReferenceButtonTogglesAndTheRowOpensTheFile) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::vector<std::string> after;
        bool accent_after;
    };
    // Removing takes out the first equal entry and leaves the rest in order, so with "note.txt"
    // listed twice the second remains. Names are compared exactly, so "NOTE.txt" does not count as
    // "note.txt".
    const std::vector<Case> cases = {
        {"appends", {"other.txt"}, {"other.txt", "note.txt"}, true},
        {"removes", {"note.txt", "other.txt"}, {"other.txt"}, false},
        {"removes the first of two", {"note.txt", "x", "note.txt"}, {"x", "note.txt"}, true},
        {"a case-only match is another file", {"NOTE.txt"}, {"NOTE.txt", "note.txt"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = panel_host();
        const fs::path root = host->base.root() / "refs";
        write_file(root / "note.txt", "hello\n");
        use_project(*host, root);
        host->with_view([&](RootView& view, auto&) {
            view.mentioned_files = c.before;
            view.open_file.reset();
            // A menu is open beforehand so that closing it can be seen.
            view.file_menu_path = "note.txt";
        });
        host->redraw();
        host->window->click({{"ft-ref", 0}});
        pointer_away(*host);
        EXPECT_EQ(host->view().mentioned_files, c.after);
        // The button has colour 14 while the file is still in the list and 9 when it is not. After
        // removing one of two equal entries it therefore keeps colour 14.
        EXPECT_EQ(host->window->element({{"ft-ref", 0}}).text_color, theme_color(c.accent_after ? 14 : 9));
        ASSERT_TRUE(host->view().open_file.has_value());
        EXPECT_EQ(host->view().open_file->rel_path, "note.txt");
        EXPECT_FALSE(host->view().file_menu_path.has_value());
    }
}

// An editor is offered when a PATH folder has an executable file of its program name. The order of
// the items does not follow the order of the folders.
TEST(SidePanelFileMenu, OffersTheEditorsFoundOnThePathInTableOrder) {
    auto host = panel_host();
    const fs::path root = host->base.root() / "editors";
    write_file(root / "main.cpp", "int main() {}\n");
    use_project(*host, root);
    const fs::path first = host->base.root() / "bin1";
    const fs::path second = host->base.root() / "bin2";
    // "zed" lies in the first folder and "code" in the second, yet VS Code is expected above Zed,
    // which tells table order from PATH order.
    write_editor(first, "zed", host->base.root() / "unused");
    write_editor(second, "code", host->base.root() / "unused");
    fs::create_directories(second / "subl");  // a folder named like an editor is no editor
    // A plain file without the right to execute must not be offered, though its name fits.
    write_file(second / "cursor", "not executable");

    struct Case {
        const char* name;
        std::optional<std::string> path;
        std::vector<std::string> items;
    };
    // The numbers of the "fm-ed" items run 0, 1 over the editors found, so a test that puts a
    // single editor on the PATH can click number 0.
    const std::vector<Case> cases = {
        {"no PATH", std::nullopt,
         {"fm-inapp 0 📝Open in editor", "fm-default 0 🗔Open with default app", "fm-reveal 0 📂Reveal in file manager",
          "fm-new 0 ➕New file", "fm-rename 0 ✏︎Rename", "fm-delete 0 🗑Move to Trash"}},
        {"two folders", first.string() + ":" + second.string(),
         {"fm-inapp 0 📝Open in editor", "fm-default 0 🗔Open with default app", "fm-ed 0 ↗VS Code", "fm-ed 1 ↗Zed",
          "fm-reveal 0 📂Reveal in file manager", "fm-new 0 ➕New file", "fm-rename 0 ✏︎Rename",
          "fm-delete 0 🗑Move to Trash"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to stand before the redraw that draws the menu. Both cases use one host, so the
        // second list also shows that the first search result is not kept when the PATH changes.
        ScopedEnv path("PATH", c.path ? c.path->c_str() : nullptr);
        host->with_view([](RootView& view, auto&) { view.file_menu_path = "main.cpp"; });
        host->redraw();
        EXPECT_EQ(menu_items(*host), c.items);
        EXPECT_EQ(host->window->element({{"fm-delete", 0}}).text_color, theme_color(18));
    }
}

// Each of the three items has its own effect and none of the others', and the menu closes after
// it, even when the file is gone.
TEST(SidePanelFileMenu, OpenDefaultAndRevealItems) {
    struct Case {
        const char* name;
        const char* item;
        bool deleted;
        bool in_editor;
        std::vector<std::string> opened, revealed;  // relative to the project folder
    };
    const std::vector<Case> cases = {
        {"in the editor", "fm-inapp", false, true, {}, {}},
        {"with the default program", "fm-default", false, false, {"docs/a.txt"}, {}},
        {"revealed", "fm-reveal", false, false, {}, {"docs/a.txt"}},
        {"default program of a deleted file", "fm-default", true, false, {}, {}},
        {"reveal of a deleted file", "fm-reveal", true, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = panel_host();
        const fs::path root = host->base.root() / "items";
        write_file(root / "docs" / "a.txt", "text\n");
        use_project(*host, root);
        reveal(*host, "docs/a.txt");
        host->with_view([](RootView& view, auto&) { view.file_menu_path = "docs/a.txt"; });
        host->redraw();
        // Removed after the menu is drawn, so the item can still be clicked. The check for the
        // file must therefore happen at the click, and nothing may reach the desktop services.
        if (c.deleted) fs::remove(root / "docs" / "a.txt");
        host->window->click({{c.item, 0}});
        std::vector<std::string> opened, revealed;
        // The services get absolute paths, so the relative ones of the table are joined to the
        // project folder first.
        for (const std::string& rel : c.opened) opened.push_back((root / rel).string());
        for (const std::string& rel : c.revealed) revealed.push_back((root / rel).string());
        // Both lists are compared in every case, so a reveal that also opened the file would fail.
        EXPECT_EQ(host->backend->fake_services().opened_urls, opened);
        EXPECT_EQ(host->backend->fake_services().revealed_paths, revealed);
        EXPECT_EQ(host->view().open_file.has_value(), c.in_editor);
        EXPECT_FALSE(host->view().file_menu_path.has_value());
    }
}

// The items prepare the name prompt and touch no file. For a new file the prompt holds the folder
// and an empty name; for a rename it holds the file's path and its present name.
TEST(SidePanelFileMenu, NewFileAndRenameOpenTheNamePrompt) {
    struct Case {
        const char* name;
        std::string file;
        const char* item;
        vantorel::shell::RenameField prompt;
    };
    // A new file goes next to the file the menu was opened on: "docs/guide/intro.md" gives the
    // folder "docs/guide", and "README.md" at the top gives an empty folder.
    const std::vector<Case> cases = {
        {"new file in a folder", "docs/guide/intro.md", "fm-new", {"docs/guide", false, ""}},
        {"new file at the top", "README.md", "fm-new", {"", false, ""}},
        {"rename", "docs/guide/intro.md", "fm-rename", {"docs/guide/intro.md", true, "intro.md"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = panel_host();
        const fs::path root = host->base.root() / "prompt";
        write_file(root / c.file, "x");
        use_project(*host, root);
        reveal(*host, c.file);
        host->with_view([&](RootView& view, auto&) {
            // A prompt with typed text is already there, so the item has to replace all three
            // values; text left over from it would show up in the comparison.
            view.rename = vantorel::shell::RenameField{"old", true, "typed"};
            view.file_menu_path = c.file;
        });
        host->redraw();
        host->window->click({{c.item, 0}});
        EXPECT_EQ(host->view().rename, std::optional(c.prompt));
        EXPECT_FALSE(host->view().file_menu_path.has_value());
    }
}

// The editor has to be started with the path as one whole argument, its bytes unchanged, and must
// not be started for a file that no longer exists.
TEST(SidePanelFileMenu, TheEditorGetsTheAbsolutePathAsItsOnlyArgument) {
    struct Case {
        const char* name;
        std::string file;
        bool deleted;
        bool from_menu;  // the project tree lists no name that is not UTF-8: that case calls the item's action
    };
    // The first path has a space and both kinds of quote, which a command line put together as
    // text would break. The second holds the single byte E9, which is not valid UTF-8 on its own.
    const std::vector<Case> cases = {
        {"spaces and quotes", "my notes/it's \"here\".txt", false, true},
        {"a byte that is not UTF-8", std::string("caf\xe9.txt"), false, false},
        {"a deleted file", "gone.txt", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = panel_host();
        // The space in the folder name puts a space into the absolute path of every case.
        const fs::path root = host->base.root() / "edit me";
        write_file(root / c.file, "x");
        use_project(*host, root);
        reveal(*host, c.file);
        const fs::path bin = host->base.root() / "bin";
        const fs::path out = host->base.root() / "argv.txt";
        write_editor(bin, "code", out);
        ScopedEnv path("PATH", (bin.string() + ":/usr/bin:/bin").c_str());
        host->with_view([&](RootView& view, auto&) { view.file_menu_path = c.file; });
        host->redraw();
        // Removed after the menu is drawn, so the item is still there to be clicked.
        if (c.deleted) fs::remove(root / c.file);
        if (c.from_menu) {
            host->window->click({{"fm-ed", 0}});
        } else {
            host->with_view([&](RootView& view, auto&) {
                vantorel::handlers::open_file_in_external_editor(view, c.file, "code");
            });
        }
        EXPECT_FALSE(host->view().file_menu_path.has_value());
        // A second editor, started afterwards on another file, tells when the first one would have written.
        write_file(root / "probe.txt", "x");
        // Waiting for something not to happen needs an end: once the probe's line is there, a
        // launch for the deleted file would have had its chance to write too.
        host->with_view([&](RootView& view, auto&) {
            vantorel::handlers::open_file_in_external_editor(view, "probe.txt", "code");
        });
        const std::string probe_line = (root / "probe.txt").string() + "\n";
        // Used for its length: the wait ends when the file holds that many bytes. For a deleted
        // file that is the probe's line alone.
        const std::string wanted = c.deleted ? probe_line : (root / c.file).string() + "\n" + probe_line;
        // Waits at most 3000 times 10 ms, about 30 seconds. If the text does not come, the loop
        // just ends and the comparison below reports what is missing.
        for (int i = 0; i < 3000 && read_file(out).size() < wanted.size(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        std::stringstream written(read_file(out));
        for (std::string line; std::getline(written, line);) lines.push_back(line);
        // The two editors are separate processes and may write in either order, so both lists are
        // sorted before they are compared.
        std::sort(lines.begin(), lines.end());
        std::vector<std::string> expected = {(root / "probe.txt").string()};
        if (!c.deleted) expected.push_back((root / c.file).string());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected);
    }
}

// Follows one trash from the menu through to the view: the path handed over, the open file closed,
// the folder kept open, the message shown and the menu gone.
TEST(SidePanelFileMenu, TrashMovesTheFileAndRescansTheProject) {
    auto host = panel_host();
    const fs::path root = host->base.root() / "trash";
    // The quote in the name has to reach the trash as it is.
    write_file(root / "docs" / "o'clock.txt", "tick\n");
    write_file(root / "keep.txt", "x");
    use_project(*host, root);
    host->with_view([&](RootView& view, auto& cx) {
        view.file_tree.toggle_dir("docs");
        vantorel::handlers::open_file(view, "docs/o'clock.txt", cx);
        view.file_menu_path = "docs/o'clock.txt";
    });
    host->redraw();
    ASSERT_TRUE(host->view().open_file.has_value());
    host->window->click({{"fm-delete", 0}});
    // The handler passes on a path below the canonical project folder, so the expected one starts
    // from the canonical folder as well; the temporary folder itself may be reached through a
    // link.
    EXPECT_EQ(host->backend->fake_services().trashed_paths,
              std::vector<std::string>{(fs::canonical(root) / "docs" / "o'clock.txt").string()});
    const RootView& view = host->view();
    // The trashed file was open in the editor without edits, so it closes with no question.
    EXPECT_FALSE(view.open_file.has_value());
    EXPECT_EQ(view.file_tree.expanded, std::unordered_set<std::string>{"docs"}) << "the open folder stays open";
    EXPECT_EQ(view.toast, "🗑 docs/o'clock.txt");
    EXPECT_EQ(view.toast_frames, 40u);
    EXPECT_FALSE(view.file_menu_path.has_value());
}

// Every change the program makes to the project itself (a file moved to the trash, made, renamed) scans
// it again, and the folders that were open stay open: the rows the user was looking at stay in view.
TEST(SidePanelTree, TheProgramsOwnChangesKeepTheOpenFolders) {
    // The three changes go through different code but share the checks after them: the same open
    // folders, the row expected, and the closed folder still closed.
    struct Case {
        const char* name;
        std::function<void(RootHost&)> change;
        std::string shown;  // a row the change brought, in an open folder
    };
    const std::vector<Case> cases = {
        {"move to trash",
         [](RootHost& host) {
             host.with_view([](RootView& view, auto&) { view.file_menu_path = "src/lib/x.c"; });
             host.redraw();
             host.window->click({{"fm-delete", 0}});
         },
         "src/lib/x.c"},
        {"new file",
         [](RootHost& host) {
             // Calls the step that follows typing, with the field already filled in: the folder,
             // false for a new file, and the name. It makes "src/lib/y.c".
             host.with_view([](RootView& view, auto& cx) {
                 vantorel::shell::commit_rename_field(view, {"src/lib", false, "y.c"}, cx);
             });
         },
         "src/lib/y.c"},
        {"rename",
         [](RootHost& host) {
             // With true the first value is the file to rename and not a folder, so "docs/a.md"
             // becomes "docs/b.md" in the same folder.
             host.with_view([](RootView& view, auto& cx) {
                 vantorel::shell::commit_rename_field(view, {"docs/a.md", true, "b.md"}, cx);
             });
         },
         "docs/b.md"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = panel_host();
        const fs::path root = host->base.root() / "keep-open";
        write_file(root / "src/lib/x.c", "x");
        write_file(root / "src/main.c", "m");
        write_file(root / "docs/a.md", "a");
        write_file(root / "zz/closed.txt", "z");
        use_project(*host, root);
        host->with_view([](RootView& view, auto&) {
            // "zz" is left closed on purpose: a rescan that opened everything would pass the other
            // checks but show "closed.txt".
            for (const char* folder : {"src", "src/lib", "docs"}) view.file_tree.toggle_dir(folder);
        });
        host->redraw();
        c.change(*host);
        host->redraw();
        EXPECT_EQ(host->view().file_tree.expanded, (std::unordered_set<std::string>{"src", "src/lib", "docs"}));
        // A row shows the last part of its path, so the search is for the file name alone.
        EXPECT_FALSE(host->window->find_text(fs::path(c.shown).filename().string()).empty()) << c.shown;
        EXPECT_TRUE(host->window->find_text("closed.txt").empty()) << "a closed folder stays closed";
    }
}

// Names as the tree shows them and opens them: a name that is not UTF-8 shows U+FFFD and still opens
// its file; a line feed or a direction override shows as a visible symbol, in the row and in the
// @-chip; every click that cannot open says why.
TEST(SidePanelTree, OddNamesShowSafelyOpenTheirFilesAndSayWhyNot) {
    // Taller than the default, so that the rows of all the odd names are in view and can be found
    // and clicked.
    auto host = panel_host({340, 700});
    const fs::path root = host->base.root() / "odd";
    const std::string latin1 = std::string("caf\xE9") + ".txt";
    write_file(root / latin1, "coffee\n");
    write_file(root / "two\nlines.c", "int two;\n");
    write_file(root / "rtl\u202Etxt.exe.c", "int rtl;\n");
    write_file(root / "gone.txt", "soon gone\n");
    fs::create_directories(root / "folder");
    // A link to a folder is clicked below like a file, and its click goes to the desktop's opener.
    fs::create_symlink(root / "folder", root / "link-to-folder");
    use_project(*host, root);
    EXPECT_FALSE(host->window->find_text("caf\uFFFD.txt").empty());
    EXPECT_FALSE(host->window->find_text("two\u240Alines.c").empty());
    EXPECT_FALSE(host->window->find_text("rtl[U+202E]txt.exe.c").empty());
    EXPECT_TRUE(host->window->find_text_containing("two\n").empty()) << "a line feed never splits its row";

    // The row is looked up by the file's real bytes, not by the replacement character it shows.
    host->window->click({{"ft", row_of(*host, latin1)}});
    pointer_away(*host);
    ASSERT_TRUE(host->view().open_file.has_value());
    EXPECT_EQ(host->view().open_file->rel_path, latin1);
    // The text proves that the right file was read: the shown name, with U+FFFD in it, names no
    // file on the disk.
    EXPECT_EQ(host->view().open_file->saved_text, "coffee\n");

    host->window->click({{"ft-ref", row_of(*host, "two\nlines.c")}});
    pointer_away(*host);
    // The mention keeps the real name with its line feed; the visible symbol belongs to the
    // display and must not get into the stored path.
    EXPECT_EQ(host->view().mentioned_files, std::vector<std::string>{"two\nlines.c"});

    struct Case {
        std::string path;
        std::string toast;
    };
    fs::remove(root / "gone.txt");  // after the scan: the row is still there
    // The two reasons come from different places: the system's error for the missing file, and the
    // text of the desktop service for the link.
    const std::vector<Case> cases = {
        {"gone.txt", "Can't open gone.txt: No such file or directory"},
        {"link-to-folder", "Can't open link-to-folder: opener failed"},
    };
    host->backend->fake_services().open_failure = "opener failed";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Clears the last message, so that a click which says nothing cannot pass with an older
        // text.
        host->with_view([](RootView& view, auto&) { view.toast.clear(); });
        host->window->click({{"ft", row_of(*host, c.path)}});
        host->window->run_until_idle();
        EXPECT_EQ(host->view().toast, c.toast);
    }
}

// The menu lies over the rows below the pressed one: a click on any of its entries runs that entry alone,
// never the row beneath it (which would open another file in place of the one being edited).
TEST(SidePanelFileMenu, AnEntryTakesTheClickFromTheRowBeneathIt) {
    // Pairs a menu entry with the check that it acted on "b.txt", the file the menu was opened on.
    struct Case {
        const char* item;
        std::function<void(const RootHost&, const fs::path& root)> acted;
    };
    const std::vector<Case> cases = {
        {"fm-reveal", [](const RootHost& h, const fs::path& root) {
             EXPECT_EQ(h.backend->fake_services().revealed_paths, std::vector<std::string>{(root / "b.txt").string()});
         }},
        {"fm-default", [](const RootHost& h, const fs::path& root) {
             EXPECT_EQ(h.backend->fake_services().opened_urls, std::vector<std::string>{(root / "b.txt").string()});
         }},
        {"fm-rename", [](const RootHost& h, const fs::path&) {
             ASSERT_TRUE(h.view().rename);
             EXPECT_EQ(h.view().rename->path, "b.txt");
         }},
        {"fm-new", [](const RootHost& h, const fs::path&) { EXPECT_TRUE(h.view().rename); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        auto host = panel_host();
        const fs::path root = host->base.root() / "stack";
        // Ten files put enough rows below "b.txt" for the menu to lie over them.
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt", "g.txt", "h.txt", "i.txt", "j.txt"})
            write_file(root / name, name);
        use_project(*host, root);
        // "a.txt" is the witness: it has no edits, so a click that reached a row beneath the menu
        // would replace it without asking.
        host->with_view([](RootView& view, auto& cx) { vantorel::handlers::open_file(view, "a.txt", cx); });
        host->redraw();
        // A real press, and not a path set in the view, so the menu is opened the way a user opens
        // it.
        right_press(*host, row_of(*host, "b.txt"));
        ASSERT_EQ(host->view().file_menu_path, "b.txt");
        // The middle of the entry, which is the place where a row beneath could take the click as
        // well.
        const ui::Point entry = host->window->center_of({{c.item, 0}});
        host->window->click(entry);
        c.acted(*host, root);
        ASSERT_TRUE(host->view().open_file);
        EXPECT_EQ(host->view().open_file->rel_path, "a.txt") << "no row under the menu was clicked";
        EXPECT_FALSE(host->view().file_menu_path);
    }
}

// Trashing the open file closes it as the Close button does; with unsaved edits the first try only warns.
TEST(SidePanelFileMenu, TrashingTheOpenFileClosesItAndAsksFirstWhenItIsEdited) {
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "saved");
        auto host = panel_host();
        const fs::path root = host->base.root() / "trash-open";
        write_file(root / "a.txt", "text\n");
        use_project(*host, root);
        host->with_view([&](RootView& view, auto& cx) {
            vantorel::handlers::open_file(view, "a.txt", cx);
            // The text goes in at the end of the buffer, where the caret stands after opening, so
            // "text\n" becomes "text\nmore ".
            if (edited) view.open_file->buffer.insert("more ");
            view.file_menu_path = "a.txt";
        });
        host->redraw();
        // Makes sure the focus starts in the editor, since its move to the input field is checked
        // at the end.
        ASSERT_TRUE(host->view().editor_focused);
        if (edited) {
            host->window->click({{"fm-delete", 0}});
            // The warning comes before anything is done: no path reaches the trash, and the edit
            // is still in the buffer.
            EXPECT_TRUE(host->backend->fake_services().trashed_paths.empty());
            ASSERT_TRUE(host->view().open_file);
            EXPECT_EQ(host->view().open_file->buffer.text, "text\nmore ");
            EXPECT_EQ(host->view().toast, "Unsaved changes in a.txt: Ctrl+S saves, repeat to discard");
            // Brings up the menu on the same file once more, for the repeat that discards the
            // edit.
            host->with_view([](RootView& view, auto&) { view.file_menu_path = "a.txt"; });
            host->redraw();
        }
        // The first click for a saved file and the second for an edited one. From here both cases
        // must end alike, with the focus back in the input field.
        host->window->click({{"fm-delete", 0}});
        EXPECT_EQ(host->backend->fake_services().trashed_paths.size(), 1u);
        EXPECT_FALSE(host->view().open_file);
        EXPECT_FALSE(host->view().editor_focused);
        EXPECT_TRUE(host->view().input_focused);
    }
}

// A click on another file of the tree keeps an edited file open until it comes again.
TEST(SidePanelTree, OpeningAnotherFileAsksBeforeDroppingUnsavedEdits) {
    // The clicks go b, a, b, b. The first b warns, the a between them takes that warning back, the
    // next b warns again, and the last one, coming directly after a warning, opens the file.
    auto host = panel_host();
    const fs::path root = host->base.root() / "switch";
    write_file(root / "a.txt", "a\n");
    write_file(root / "b.txt", "b\n");
    use_project(*host, root);
    host->with_view([](RootView& view, auto& cx) {
        vantorel::handlers::open_file(view, "a.txt", cx);
        view.open_file->buffer.insert("edit ");
    });
    host->redraw();
    host->window->click({{"ft", row_of(*host, "b.txt")}});
    ASSERT_TRUE(host->view().open_file);
    EXPECT_EQ(host->view().open_file->rel_path, "a.txt");
    EXPECT_EQ(host->view().open_file->buffer.text, "a\nedit ");
    EXPECT_EQ(host->view().toast, "Unsaved changes in a.txt: Ctrl+S saves, repeat to discard");
    // Opening the file that is already open must not read it from the disk again, which would lose
    // the edit.
    host->window->click({{"ft", row_of(*host, "a.txt")}});
    EXPECT_EQ(host->view().open_file->buffer.text, "a\nedit ") << "the file itself again keeps the edit";
    host->window->click({{"ft", row_of(*host, "b.txt")}});
    EXPECT_EQ(host->view().open_file->rel_path, "a.txt") << "another action came in between";
    // The second click in a row on "b.txt" counts as the answer to the warning, so the edit is
    // dropped.
    host->window->click({{"ft", row_of(*host, "b.txt")}});
    ASSERT_TRUE(host->view().open_file);
    EXPECT_EQ(host->view().open_file->rel_path, "b.txt");
}

TEST(SidePanelFileMenu, TrashTakesLinksAsThemselvesAndStaysInsideTheProject) {
    struct Case {
        const char* name;
        std::string rel_path;
        bool fail;
        std::vector<std::string> trashed;  // relative to the canonical project folder
        std::string toast;
    };
    // Three cases expect no path and no message: one reaches outside through a linked folder, one
    // through "..", and "." is the project folder itself. In the failing case the path is still
    // recorded, since the trash was asked for it and refused.
    const std::vector<Case> cases = {
        {"a link to an outside file goes as the link", "link.txt", false, {"link.txt"}, "🗑 link.txt"},
        {"a file inside a linked outside folder", "linked/secret.txt", false, {}, ""},
        {"a path climbing out", "../outside/target.txt", false, {}, ""},
        {"the project itself", ".", false, {}, ""},
        {"a failed trash", "keep.txt", true, {"keep.txt"}, "Delete failed: keep.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = panel_host();
        const fs::path root = host->base.root() / "project-tree";
        const fs::path outside = host->base.root() / "outside";
        write_file(root / "keep.txt", "x");
        write_file(outside / "target.txt", "precious");
        write_file(outside / "secret.txt", "precious");
        // Both links point out of the project. The link itself may go to the trash; what lies
        // behind it may not.
        fs::create_symlink(outside / "target.txt", root / "link.txt");
        fs::create_directory_symlink(outside, root / "linked");
        use_project(*host, root);
        // Set in each case, to no failure too, so the field says plainly what the trash will
        // answer.
        host->backend->fake_services().trash_failure =
            c.fail ? std::optional<std::string>("gio: refused") : std::nullopt;
        const file_tree::FileTree before = host->view().file_tree;
        host->with_view([&](RootView& view, auto& cx) {
            view.file_tree.toggle_dir("linked");
            // Called directly, because paths such as "." and "../outside/target.txt" have no row
            // and so no menu to click.
            vantorel::handlers::delete_file_to_recycle_bin(view, c.rel_path, cx);
        });
        std::vector<std::string> expected;
        // Makes just the project folder canonical and appends the rest as it is. Resolving the
        // full path would turn "link.txt" into its target outside the project.
        for (const std::string& rel : c.trashed) expected.push_back((fs::canonical(root) / rel).string());
        EXPECT_EQ(host->backend->fake_services().trashed_paths, expected);
        EXPECT_EQ(host->view().toast, c.toast);
        EXPECT_TRUE(fs::exists(outside / "target.txt"));
    }
}

// Compares the drawn panel with a stored picture: an open folder, a mentioned file and the menu on
// "src/main.cpp". A wanted change of the look needs a new reference picture.
TEST(SidePanelPicture, FilesTabWithAnExpandedFolderAndTheMenu) {
    vantorel::testing::ThemeGuard theme;
    // Without a PATH the menu has no editor items, so the picture does not depend on what is
    // installed on the machine.
    ScopedEnv path("PATH", nullptr);
    // The size belongs to the reference picture; change one and the other has to follow.
    auto host = panel_host({320, 360});
    const fs::path root = host->base.root() / "picture";
    for (const char* file : {"README.md", "src/main.cpp", "src/view.cpp", "src/view.hpp", "tests/view_test.cpp",
                             "CMakeLists.txt"})
        write_file(root / file, "x");
    use_project(*host, root);
    host->with_view([](RootView& view, auto&) {
        view.file_tree.toggle_dir("src");
        view.mentioned_files = {"src/view.cpp"};
        view.file_menu_path = "src/main.cpp";
    });
    host->redraw();
    EXPECT_TRUE(testing_support::matches_reference_picture(
        host->window->pixels(), fs::path(VANTOREL_TEST_FIXTURES) / "sidebar_side_panel.png",
        fs::path(VANTOREL_BINARY_DIR) / "sidebar_side_panel.actual.png"));
}

}  // namespace

namespace {

// Asks the tree and not the window, so it is also true for a row that is scrolled out of view. A
// file in a closed folder does not count.
bool shows_row(const RootHost& host, const std::string& path) {
    const auto visible = host.view().file_tree.visible_entries();
    return std::any_of(visible.begin(), visible.end(), [&](const file_tree::FileEntry* e) { return e->path == path; });
}

// Steps the window's update loop (which takes what the workers handed back) until `shown` holds.
bool until(RootHost& host, const std::function<bool()>& shown) {
    // Time moves on before each look at `shown`, so the condition sees the state after that step.
    // The result is false when the condition does not come true in time, which is why the callers
    // assert it.
    return vantorel::engine::testing::eventually([&] {
        host.window->advance_clock(std::chrono::milliseconds(60));
        return shown();
    });
}

// A project the scan stops in: opening a folder it did not reach lists the folder on a worker thread
// (down to drivers/net/ethernet/intel), a folder larger than its listing's bound says how much it shows,
// and the open folders stay open, with their rows, across a switch to another project and back.
TEST(SidePanelTree, OpeningAFolderTheScanDidNotReachListsIt) {
    auto host = panel_host();
    // Set before the first project is shown, so that its scan already runs on a worker. From here
    // results arrive later, and the test waits with until() instead of checking at once.
    host->use_real_threads();
    const fs::path root = host->base.root() / "kernel";
    // 2500 files are more than one folder listing shows, which the cut label below needs, and they
    // make the project too big for the scan to finish.
    for (int i = 0; i < 2'500; ++i) write_file(root / "big" / ("f" + std::to_string(10'000 + i) + ".c"), "");
    const std::string deep = "drivers/net/ethernet/intel/e1000_main.c";
    write_file(root / deep, "");
    const fs::path other = host->base.root() / "other";
    write_file(other / "only.txt", "");

    // Goes through show_project and not the helper use_project: the helper scans on the spot and
    // would pass by the loading that this test is about.
    host->with_view([&](RootView& view, auto&) {
        view.side_panel_tab = 0;
        view.side_panel_open = true;
        view.show_project(root.string());
    });
    ASSERT_TRUE(until(*host, [&] { return shows_row(*host, "drivers"); }));
    // The ground for the rest: had the scan reached everything, opening the folders would not ask
    // for a listing.
    ASSERT_TRUE(host->view().file_tree.cut());
    ASSERT_FALSE(shows_row(*host, "drivers/net"));

    // From the outside in, because the row of a folder exists only after its parent has been
    // opened and listed.
    for (const std::string folder : {"drivers", "drivers/net", "drivers/net/ethernet", "drivers/net/ethernet/intel"}) {
        SCOPED_TRACE(folder);
        // The listing that just arrived may have moved the rows; the click needs them drawn at
        // their new places.
        host->redraw();
        host->window->click({{"ft", row_of(*host, folder)}});
        host->window->run_until_idle();
        EXPECT_TRUE(host->view().file_tree.expanded.contains(folder));
        // The row the listing must bring. For "drivers", 7 letters long, the search for a slash
        // starts at 8 and finds the one at 11, which gives "drivers/net". Opening the last folder
        // brings the file itself.
        const std::string next = folder == "drivers/net/ethernet/intel" ? deep : deep.substr(0, deep.find('/', folder.size() + 1));
        ASSERT_TRUE(until(*host, [&] { return shows_row(*host, next); })) << next;
    }
    host->redraw();
    EXPECT_FALSE(host->window->find_text("e1000_main.c").empty());

    host->window->click({{"ft", row_of(*host, "big")}});
    host->window->run_until_idle();
    // The entry for "big" appears when its listing has come back cut, so it also marks the end of
    // the wait.
    ASSERT_TRUE(until(*host, [&] { return host->view().file_tree.folder_cuts.contains("big"); }));
    host->redraw();
    // The label is found under the folder's own row number and gives both counts: the listing's
    // 2000 and the 2500 files in the folder.
    EXPECT_EQ(host->window->element({{"ft-cut", row_of(*host, "big")}}).text, "2,000 of 2,500 shown");

    host->with_view([&](RootView& view, auto&) { view.show_project(other.string()); });
    ASSERT_TRUE(until(*host, [&] { return shows_row(*host, "only.txt"); }));
    host->with_view([&](RootView& view, auto&) { view.show_project(root.string()); });
    // Checked without waiting: the open folders and their rows must be back at the switch itself,
    // before a new scan can bring anything.
    EXPECT_TRUE(shows_row(*host, deep)) << "the project's tree comes back as it was left";
    // Waits for the scan that the switch back started, because its result replaces the tree and
    // could lose the open folders.
    ASSERT_TRUE(until(*host, [&] { return !host->view().project_loads.scanning(root.string()); }));
    for (const char* folder : {"drivers", "drivers/net", "drivers/net/ethernet", "drivers/net/ethernet/intel", "big"})
        EXPECT_TRUE(host->view().file_tree.expanded.contains(folder)) << folder;
    // That scan stops early again, so open folders it did not reach have to be listed once more.
    // The wait ends when no open folder is without its listing.
    ASSERT_TRUE(until(*host, [&] { return file_tree::open_unlisted_folders(host->view().file_tree).empty(); }));
    EXPECT_TRUE(shows_row(*host, deep)) << "still open after the rescan";
}

}  // namespace
