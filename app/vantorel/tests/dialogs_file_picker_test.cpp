// The file picker as the window shows it, over a small project scanned into the window's tree: its rows for
// a query, the highlight under the keys, and opening the highlighted file by key or click.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <future>
#include <thread>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dialogs_layers_host.hpp"
#include "engine_test_support.hpp"
#include "file_tree/file_tree.hpp"
#include "style/theme_color.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/state/editor_doc.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::shell::RootView;
using vantorel::testing::LayersHost;

// Long enough that a row cannot show it whole beside the file name.
const std::string kLongFolder =
    "services/payments/internal/adapters/providers/regional/europe/settlement/reconciliation";

// README.md at the root, src/ui/view.rs, a deep folder, 35 similar notes, a file with a space in its name,
// two equally good matches of different lengths, a binary file and one over 400,000 bytes.
// `bytes` bytes of "x" in lines of a hundred bytes each, short enough for the editor to show whole.
std::string hundred_byte_lines(std::size_t bytes) {
    // The first break is byte 99 and each later one a hundred bytes on, so every full line is 99
    // letters and a "\n". A text whose size is a multiple of 100 ends with a line break.
    std::string text(bytes, 'x');
    for (std::size_t i = 99; i < bytes; i += 100) text[i] = '\n';
    return text;
}

// The names are picked for the tests below: each group of files serves one or two queries, and a
// new file that matches such a query would change the expected rows.
void write_project(const std::filesystem::path& root) {
    using testing_support::write_file;
    write_file(root / "README.md", "# readme\n");
    write_file(root / "src/ui/view.rs", "fn view() {}\n");
    write_file(root / kLongFolder / "ledger.rs", "// ledger\n");
    write_file(root / "ledger.rs", "// top ledger\n");
    // Thirty-five is more than the thirty rows the picker lists, so the limit can be seen to cut
    // something.
    for (int i = 1; i <= 35; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "notes/note_%02d.md", i);
        write_file(root / name, "note\n");
    }
    write_file(root / "docs/read me.txt", "spaced\n");
    write_file(root / "keep/keep.txt", "short\n");
    write_file(root / "keep/keep.txt.old", "longer\n");
    // The length is given because the bytes include a zero, at which a string built from the
    // literal alone would stop after two bytes.
    write_file(root / "img/logo.bin", std::string("\xff\xfe\x00\x01\x80", 5));
    // 450,000 bytes lie over the 400,000 the editor shows, so this file opens cut and read-only.
    write_file(root / "big.txt", hundred_byte_lines(450'000));
}

// A row's text: the name, then the folder.
std::string row_text(const std::string& path) {
    // Mirrors how a row's text reads, with no separator: "notes/note_07.md" becomes
    // "note_07.mdnotes". A file at the root has no folder and gives its name alone.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    return path.substr(slash + 1) + path.substr(0, slash);
}

// A window over the small project. The tree is scanned in the constructor and put straight into
// the view, so a query has its list at once; the ProjectScan tests go through show_project and
// have to wait for theirs.
struct Picker : LayersHost {
    Picker() {
        // The files must be on disk before the scan, or the tree would be empty.
        write_project(base.project());
        set([&](RootView& v) {
            v.show_workbench = true;
            v.project_root = base.project().string();
            v.file_tree = file_tree::scan_project(v.project_root, vantorel::shell::kProjectScanLimit);
        });
    }
    void open_with(const std::string& query) {
        press("ctrl-p");
        // A failed ASSERT leaves this helper only, not the test that called it, so the test's own
        // checks still run afterwards.
        ASSERT_TRUE(view().file_picker_open);
        if (!query.empty())
            type(query);
    }
    // The paths shown, top to bottom, as "folder|name".
    std::vector<std::string> rows() {
        // Each entry is the row's text as drawn: the name directly followed by the folder, as
        // row_text builds it.
        std::vector<std::string> shown;
        // The rows are numbered from 0 without gaps, so the first number not found ends the list.
        for (std::size_t p = 0;; ++p) {
            auto found = window->find({ui::ElementId("filepick", p)});
            if (found.empty())
                break;
            shown.push_back(found[0].text);
        }
        return shown;
    }
    // Gives nothing when no row is highlighted. A row is recognised by its border colour, and its
    // background is checked on the way.
    std::optional<std::size_t> highlighted() {
        std::optional<std::size_t> result;
        const std::size_t count = rows().size();
        for (std::size_t p = 0; p < count; ++p) {
            const ui::ElementInfo row = window->element({ui::ElementId("filepick", p)});
            if (row.border_color == theme_color(14)) {
                EXPECT_EQ(row.background, theme_color(4));
                // Fails when a second row is highlighted too.
                EXPECT_FALSE(result);
                result = p;
            }
        }
        return result;
    }
};

// Three spaces count as blank just like no text at all: the placeholder stays and no search result
// is shown.
TEST(FilePicker, BlankQueriesShowThePlaceholderAndNoRows) {
    for (const std::string query : {"", "   "}) {
        Picker host;
        host.open_with(query);
        EXPECT_EQ(host.window->element_with_text("Open file…").text_color, theme_color(9))
            << "'" << query << "'";
        EXPECT_TRUE(host.rows().empty());
        // An empty text here also tells this state from a query without matches, which shows "No
        // results".
        EXPECT_EQ(host.window->element({"filepicker-results"}).text, "") << "no rows and no notice";
        // With no row to open, Enter must leave the picker as it is.
        host.press("enter");
        EXPECT_TRUE(host.view().file_picker_open);
        EXPECT_FALSE(host.view().open_file);
    }
}

TEST(FilePicker, QueriesListTheBestMatchesAsNameBesideFolder) {
    struct Case {
        std::string query;
        std::vector<std::string> rows;  // name then folder, as the row's text reads
    };
    const std::vector<Case> cases = {
        {"README.md", {"README.md"}},
        {"view.rs", {"view.rssrc/ui"}},
        {"note_07", {"note_07.mdnotes"}},
        {"zzzz", {}},
    };
    // A new window and project for each case, so no query or selection is carried over.
    for (const Case& c : cases) {
        Picker host;
        host.open_with(c.query);
        EXPECT_EQ(host.rows(), c.rows) << "'" << c.query << "'";
        // Without rows nothing can be highlighted, so the check is only made when some are
        // expected.
        if (!c.rows.empty()) {
            EXPECT_EQ(host.highlighted(), 0u) << c.query;
        }
    }
}

TEST(FilePicker, ATrailingSpaceIsShownAndMatchedAsTyped) {
    Picker host;
    // The space is part of the match: it is found in "docs/read me.txt". Were it trimmed,
    // README.md would match the remaining letters as well.
    host.open_with("read ");
    // Typed text has a colour other than the placeholder's, so this also shows that the query is
    // drawn as typed.
    EXPECT_EQ(host.window->element_with_text("read ").text_color, theme_color(6));
    EXPECT_EQ(host.rows(), std::vector<std::string>{"read me.txtdocs"})
        << "README.md has no space after the letters";
}

TEST(FilePicker, EqualScoresPutTheShorterPathFirst) {
    // Both paths match "keep.txt" at the same characters; the longer one only has more after them.
    Picker host;
    host.open_with("keep.txt");
    // Other tests rely on this order: they take keep.txt as row 0 and keep.txt.old as row 1.
    EXPECT_EQ(host.rows(), (std::vector<std::string>{"keep.txtkeep", "keep.txt.oldkeep"}));
}

TEST(FilePicker, OnlyTheThirtyBestMatchesAreListed) {
    Picker host;
    host.open_with("note");
    // The expected order comes from the search itself with a limit of 100, so the test checks the
    // cut at thirty and not the scoring.
    std::vector<std::string> best;
    for (const file_tree::FileEntry* entry :
         file_tree::fuzzy_search_files(host.view().file_tree, "note", 100))
        best.push_back(entry->path);
    // Makes sure that best[30], the first match left out, exists before it is read below.
    ASSERT_GT(best.size(), 30u);
    const std::vector<std::string> shown = host.rows();
    ASSERT_EQ(shown.size(), 30u);
    for (std::size_t i = 0; i < 30; ++i)
        EXPECT_EQ(shown[i], row_text(best[i])) << i;
    EXPECT_EQ(std::find(shown.begin(), shown.end(), row_text(best[30])), shown.end())
        << "the 31st is not listed";
}

TEST(FilePicker, NoMatchShowsNoResultsAndTheArrowsKeepTheSelectionAtZero) {
    Picker host;
    host.open_with("zzzz");
    EXPECT_EQ(host.window->element({"filepicker-results"}).text, "No results");
    // With zero rows there is nothing to wrap around, so the arrows must not move the selection
    // off 0, and Enter must not open anything.
    for (const char* key : {"down", "up", "down", "enter"})
        host.press(key);
    EXPECT_EQ(host.view().file_picker_selection, 0u);
    EXPECT_TRUE(host.view().file_picker_open);
}

TEST(FilePicker, TheArrowsWrapAndEditsGoBackToTheFirstRow) {
    struct Case {
        std::vector<std::string> keys;
        std::size_t highlighted;
    };
    // "keep.txt" lists two rows. Up from row 0 therefore wraps to row 1, and two downs come back
    // to row 0. Backspace leaves "keep.tx", and the edit puts the highlight back on the first row.
    const std::vector<Case> cases = {
        {{"down"}, 1},
        {{"up"}, 1},
        {{"down", "down"}, 0},
        {{"down", "backspace"}, 0},
    };
    for (const Case& c : cases) {
        Picker host;
        host.open_with("keep.txt");
        std::string name;
        for (const std::string& key : c.keys) {
            host.press(key);
            name += key + " ";
        }
        EXPECT_EQ(host.highlighted(), c.highlighted) << name;
    }
    Picker host;
    host.open_with("keep.txt");
    host.press("down");
    // Composed text that is not committed yet already becomes part of the query, so it has to
    // reset the selection as typing does.
    host.window->compose_text("x", ui::Utf16Range{1, 1});
    EXPECT_EQ(host.view().file_picker_query, "keep.txtx");
    EXPECT_EQ(host.view().file_picker_selection, 0u) << "a composition resets the selection";
}

TEST(FilePicker, ALongFolderIsCutWhileTheNameStaysWhole) {
    Picker host;
    // The query stops one letter short of the name, so the input's own text is not taken for a
    // third "ledger.rs" by the text lookups below.
    host.open_with("ledger.r");
    // Row 0 is the file at the root and row 1 the one in the long folder, as the shorter path
    // comes first.
    ASSERT_EQ(host.rows().size(), 2u);
    const ui::ElementInfo top = host.window->element({ui::ElementId("filepick", 0)});
    const ui::ElementInfo deep = host.window->element({ui::ElementId("filepick", 1)});
    EXPECT_EQ(top.text, "ledger.rs");
    EXPECT_EQ(deep.text, "ledger.rs" + kLongFolder);
    const ui::ElementInfo short_name = host.window->find_text("ledger.rs")[0];
    const ui::ElementInfo long_name = host.window->find_text("ledger.rs")[1];
    // The root file's name has no folder beside it, so its width is the full width that the other
    // name has to match.
    EXPECT_FLOAT_EQ(long_name.bounds.size.width, short_name.bounds.size.width) << "the name is never cut";
    const ui::ElementInfo folder = host.window->element_with_text(kLongFolder);
    EXPECT_LE(folder.bounds.right(), deep.bounds.right()) << "the folder ends inside its row";
    // The folder starts after the name ends, so the two do not overlap in the crowded row.
    EXPECT_GT(folder.bounds.left(), long_name.bounds.right());
    EXPECT_EQ(folder.text_color, theme_color(9));
}

TEST(FilePicker, KeyMovesDoNotScrollTheList) {
    Picker host;
    host.open_with("note");
    const ui::ElementInfo results = host.window->element({"filepicker-results"});
    EXPECT_LE(results.bounds.size.height, 360.0f);
    // Taken before any key is pressed; if the list scrolled, the first row would no longer be at
    // this height.
    const float first_top = host.window->element({ui::ElementId("filepick", 0)}).bounds.top();
    // Twenty-five steps down from row 0 end on row 25, still within the thirty listed, so there is
    // no wrap.
    for (int i = 0; i < 25; ++i)
        host.press("down");
    EXPECT_EQ(host.highlighted(), 25u);
    EXPECT_EQ(host.window->element({ui::ElementId("filepick", 0)}).bounds.top(), first_top);
    EXPECT_GT(host.window->element({ui::ElementId("filepick", 25)}).bounds.top(), results.bounds.bottom())
        << "the highlighted row stays out of view";
}

TEST(FilePicker, TheShortcutOverThePaletteClosesItAndOpensThePicker) {
    Picker host;
    host.press("ctrl-shift-p");
    // Leaves some text in the palette, which must not turn up in the picker's query.
    host.type("세");
    host.press("ctrl-p");
    EXPECT_FALSE(host.view().palette_open);
    EXPECT_TRUE(host.view().file_picker_open);
    // The palette's rows must be gone from the window too, not only its flag.
    EXPECT_TRUE(host.window->find({ui::ElementId("palette", 0)}).empty());
    host.type("view");
    EXPECT_EQ(host.view().file_picker_query, "view");
}

TEST(FilePicker, EnterOrAClickOpensTheHighlightedFile) {
    struct Case {
        std::string query;
        // Presses of "down" before the file is opened.
        std::size_t downs;
        bool click;
        std::optional<std::string> opened;  // in the editor
        bool read_only;
        // True when the file goes to the system's opener instead of the editor, as the binary one
        // does.
        bool handed_to_opener;
    };
    const std::vector<Case> cases = {
        {"view.rs", 0, false, "src/ui/view.rs", false, false},
        {"keep.txt", 1, false, "keep/keep.txt.old", false, false},
        {"keep.txt", 0, true, "keep/keep.txt.old", false, false},  // the click on the second row
        {"logo.bin", 0, false, std::nullopt, false, true},
        {"big.txt", 0, false, "big.txt", true, false},
    };
    for (const Case& c : cases) {
        Picker host;
        host.open_with(c.query);
        for (std::size_t i = 0; i < c.downs; ++i)
            host.press("down");
        // The click always goes to row 1 while the highlight is still on row 0, so the case shows
        // that a click opens the row it hits and not the highlighted one.
        if (c.click)
            host.window->click({ui::ElementId("filepick", 1)});
        else
            host.press("enter");
        const RootView& v = host.view();
        EXPECT_FALSE(v.file_picker_open) << c.query;
        EXPECT_EQ(v.file_picker_query, c.query) << c.query << ": opening keeps the query";
        if (c.opened) {
            ASSERT_TRUE(v.open_file) << c.query;
            EXPECT_EQ(v.open_file->rel_path, *c.opened) << c.query;
            EXPECT_EQ(v.open_file->read_only, c.read_only) << c.query;
            if (c.read_only) {
                // 400,000 is a multiple of 100, so the cut falls right after a line break, and the
                // first 400,000 bytes of the larger file equal a text built at that size.
                EXPECT_EQ(v.open_file->buffer.text,
                          hundred_byte_lines(400'000) + vantorel_core::editor_cut_notice(vantorel_core::Language::English))
                    << c.query << ": cut at 400,000 bytes, the notice behind";
            } else {
                EXPECT_TRUE(v.editor_focused) << c.query;
            }
        } else {
            EXPECT_FALSE(v.open_file) << c.query;
        }
        const auto& opened = host.backend->fake_services().opened_urls;
        EXPECT_EQ(opened.size(), c.handed_to_opener ? 1u : 0u) << c.query;
        // The size check above does not end the test, so the list is tested again before its first
        // entry is read.
        if (c.handed_to_opener && !opened.empty()) {
            EXPECT_EQ(std::filesystem::path(opened[0]), host.base.project() / "img/logo.bin");
        }
    }
}

// The editor holds the focus when the picker opens, so keys, a composition and typed text could
// each end up in the file instead of the query.
TEST(FilePicker, OpenedOverAFocusedEditorItTakesTheKeysAndTheText) {
    Picker host;
    host.open_with("README");
    host.press("enter");
    ASSERT_TRUE(host.view().open_file);
    ASSERT_TRUE(host.view().editor_focused);
    // A copy, to compare with after the keys.
    const std::string text = host.view().open_file->buffer.text;

    host.press("ctrl-p");
    // The query goes from "viex" to "vie" with the backspace. The composition then adds a "w" that
    // is not final, and the typed "w" takes its place, which leaves "view" and not "vieww".
    for (const char* key : {"v", "i", "e", "x"})
        host.press(key);
    host.press("backspace");
    host.window->compose_text("w", ui::Utf16Range{1, 1});
    host.type("w");
    EXPECT_EQ(host.view().file_picker_query, "view");
    EXPECT_EQ(host.view().open_file->buffer.text, text) << "the file is not edited meanwhile";
    EXPECT_EQ(host.view().open_file->rel_path, "README.md");

    host.press("enter");
    ASSERT_TRUE(host.view().open_file);
    EXPECT_EQ(host.view().open_file->rel_path, "src/ui/view.rs");
    // Opening another file must leave the first one on disk as it was written.
    EXPECT_EQ(testing_support::read_file(host.base.project() / "README.md"), "# readme\n");
}

TEST(FilePicker, AClickOnTheScrimReachesTheWindowBeneathAndThePickerStays) {
    Picker host;
    host.open_with("note");
    // The help button of the navigation bar lies under the scrim, outside the panel.
    host.window->click({"help-btn"});
    // Both flags are set afterwards: the button under the scrim got the click, and the click did
    // not close the picker.
    EXPECT_TRUE(host.view().help_open);
    EXPECT_TRUE(host.view().file_picker_open);
}

}  // namespace

namespace {

// A project far larger than the tree's scan: 10,000 files spread over 50 folders, and one deep file the
// scan's limit leaves out. The Files panel says how much it shows; Ctrl+P and the @-list search the
// whole project (on the window's thread service) and find the deep file.
TEST(LargeProject, TheDeepFileIsFoundByThePickerAndByMention) {
    LayersHost host;
    const std::filesystem::path root = host.base.root() / "kernel";
    for (int i = 0; i < 10'000; ++i) {
        char folder[16];
        // Spreads the files evenly, 10,000 / 50 = 200 to a folder.
        std::snprintf(folder, sizeof folder, "folder%02d", i % 50);
        testing_support::write_file(root / folder / ("file" + std::to_string(i) + ".txt"), "");
    }
    // "zeta" sorts after all the "folder" names.
    const std::string deep = "zeta/drivers/net/ethernet/intel/e1000/e1000_main.c";
    testing_support::write_file(root / deep, "int e1000;\n");
    host.set([&](RootView& v) {
        v.show_workbench = true;
        v.project_root = root.string();
        v.file_tree = file_tree::scan_project(v.project_root, vantorel::shell::kProjectScanLimit);
        // The side panel has to be open for its "files-cut" line to be drawn and read below.
        v.side_panel_open = true;
        v.side_panel_tab = 0;
    });
    const file_tree::FileTree& tree = host.view().file_tree;
    // These two checks keep the test honest: if the scan reached the deep file, finding it would
    // say nothing about the search of the whole project.
    ASSERT_TRUE(tree.cut());
    ASSERT_TRUE(std::none_of(tree.entries.begin(), tree.entries.end(),
                             [&](const file_tree::FileEntry& e) { return e.path == deep; }));
    // The total counts folders as well as files: 10,000 files and 50 folders, then the deep file
    // with the six folders of its path, make 10,057.
    EXPECT_EQ(host.window->element({"files-cut"}).text, "2,000 of 10,057 shown");

    host.press("ctrl-p");
    host.type("e1000_main");
    ASSERT_EQ(host.window->find({ui::ElementId("filepick", 0)}).size(), 1u);
    EXPECT_EQ(host.window->element({ui::ElementId("filepick", 0)}).text,
              "e1000_main.czeta/drivers/net/ethernet/intel/e1000");
    host.press("enter");
    ASSERT_TRUE(host.view().open_file.has_value());
    EXPECT_EQ(host.view().open_file->rel_path, deep);

    // Closes the file and clears the mentions, so that what is checked next can only come from the
    // @-list.
    host.set([](RootView& v) {
        v.open_file.reset();
        v.mentioned_files.clear();
        v.set_input("look at @e1000_ma");
    });
    ASSERT_EQ(host.window->find({ui::ElementId("at", 0)}).size(), 1u);
    // A row of this list reads as the name and then the whole path, while the picker's row has
    // only the folder after the name.
    EXPECT_EQ(host.window->element({ui::ElementId("at", 0)}).text,
              "e1000_main.czeta/drivers/net/ethernet/intel/e1000/e1000_main.c");
    host.window->click({ui::ElementId("at", 0)});
    host.window->run_until_idle();
    // The unfinished word after "@" is replaced by the file's name and a space. The full path is
    // kept apart, in mentioned_files.
    EXPECT_EQ(host.view().input, "look at @e1000_main.c ");
    EXPECT_EQ(host.view().mentioned_files, std::vector<std::string>{deep});
}

}  // namespace

namespace {

// The whole project's search answers late (its threads are real and held by a gate until the keys are in):
// while it runs, Ctrl+P's list and the @-list say so and show no part's matches, and an Enter given then
// opens, or inserts, the best match of the whole project once the answer arrives.
TEST(LargeProject, AnEnterBeforeTheSearchAnswersTakesTheWholeProjectsBestMatch) {
    using namespace std::chrono_literals;
    LayersHost host;
    const std::filesystem::path root = host.base.root() / "kernel";
    // The scan keeps "net/devres.c" (its folders sort before the others) and leaves out the better match
    // deeper down.
    for (int i = 0; i < 3'000; ++i)
        testing_support::write_file(root / ("x" + std::to_string(i % 40)) / ("file" + std::to_string(i) + ".txt"), "");
    // The letters of "netdev.c" occur in this path in order but scattered, so it matches, though
    // less well than a file with that very name.
    testing_support::write_file(root / "net/devres.c", "");
    const std::string best = "n/o/netdev.c";
    testing_support::write_file(root / best, "");

    std::promise<void> open_gate;
    // A shared future, because several threads may wait at the same gate and each needs its own
    // copy.
    std::shared_future<void> gate = open_gate.get_future().share();
    // The starter copies the gate, and each thread copies it again, so a detached thread can
    // outlive this lambda and still wait on a valid one.
    host.base.services().start_thread = [gate](std::function<void()> body) {
        std::thread([gate, body = std::move(body)] {
            gate.wait();
            body();
        }).detach();
    };
    // The changed thread starter is installed before the project is set, so the search for it
    // already runs behind the gate.
    host.base.install();
    host.set([&](RootView& v) {
        v.show_workbench = true;
        v.project_root = root.string();
        v.file_tree = file_tree::scan_project(v.project_root, vantorel::shell::kProjectScanLimit);
    });
    // The checks from here to the key press establish the setting: the scan is cut, its part holds
    // a weaker match, and the best one is found only by searching the whole project.
    ASSERT_TRUE(host.view().file_tree.cut());
    ASSERT_FALSE(file_tree::fuzzy_search_files(host.view().file_tree, "netdev.c", 1).empty())
        << "the scanned part has a match of its own";
    const std::atomic<bool> go{false};
    ASSERT_EQ(file_tree::search_project_files(root.string(), "netdev.c", 1, go), std::vector<std::string>{best})
        << "the whole project's best match lies beyond the scan";

    host.press("ctrl-p");
    host.type("netdev.c");
    EXPECT_EQ(host.window->element({"filepicker-status"}).text, "Searching…");
    EXPECT_TRUE(host.window->find({ui::ElementId("filepick", 0)}).empty()) << "no part's matches";
    host.press("enter");
    // The Enter is only remembered at this point. Opening the scanned part's match now would give
    // net/devres.c, the wrong file.
    EXPECT_FALSE(host.view().open_file.has_value());
    EXPECT_TRUE(host.view().file_picker_open);

    open_gate.set_value();
    // The answer comes from a real thread, while the window's clock moves only when told to. Each
    // try therefore advances it by 60 ms, to let the window take the answer up.
    ASSERT_TRUE(vantorel::engine::testing::eventually([&] {
        host.window->advance_clock(60ms);
        return host.view().open_file.has_value();
    }));
    EXPECT_EQ(host.view().open_file->rel_path, best);
    EXPECT_FALSE(host.view().file_picker_open);

    // The @-list: its search runs on a gate of its own, opened after Enter.
    std::promise<void> mention_gate;
    // Assigning a new gate does not disturb the earlier threads, which hold copies of the old one.
    // The starter below must be set again for the same reason: it too holds a copy.
    gate = mention_gate.get_future().share();
    host.base.services().start_thread = [gate](std::function<void()> body) {
        std::thread([gate, body = std::move(body)] {
            gate.wait();
            body();
        }).detach();
    };
    host.base.install();
    host.set([](RootView& v) {
        v.open_file.reset();
        v.mentioned_files.clear();
        // The picker has just had this same query answered. Forgetting that makes the @-list
        // search again and wait at the new gate.
        v.project_file_search.forget();
        v.set_input("see @netdev.c");
    });
    EXPECT_EQ(host.window->element({"at-searching"}).text, "Searching…");
    host.press("enter");
    EXPECT_EQ(host.view().input, "see @netdev.c") << "the Enter waits for the answer; nothing is sent";
    mention_gate.set_value();
    ASSERT_TRUE(vantorel::engine::testing::eventually([&] {
        host.window->advance_clock(60ms);
        return !host.view().mentioned_files.empty();
    }));
    // The list's Enter takes the same whole-project match as the picker's did.
    EXPECT_EQ(host.view().mentioned_files, std::vector<std::string>{best});
    EXPECT_EQ(host.view().input, "see @netdev.c ");
}


// Until the project's first scan is in, the pickers have no list: Ctrl+P and the @-list say "Searching…"
// rather than "No results", and an Enter given meanwhile takes the first match once the list arrives, only
// while the picker is still open with the query the Enter was given on.
TEST(ProjectScan, AnEnterBeforeTheFirstScanTakesTheFirstMatchOnceTheListArrives) {
    using namespace std::chrono_literals;
    // What happens between the Enter and the arrival of the list.
    enum class Then { Nothing, TypeOn, Close };
    struct Case {
        const char* name;
        Then then;
        bool opens;
    };
    // The first case shows that a waiting Enter does open the file. The other two change the query
    // or close the picker after it, and the Enter must then be dropped.
    const Case cases[] = {
        {"the list arrives", Then::Nothing, true},
        {"typed on before it arrives", Then::TypeOn, false},
        {"closed before it arrives", Then::Close, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayersHost host;
        const std::filesystem::path root = host.base.root() / "fresh";
        testing_support::write_file(root / "src/main.cpp", "int main() {}\n");
        testing_support::write_file(root / "README.md", "# fresh\n");
        std::promise<void> open_gate;
        std::shared_future<void> gate = open_gate.get_future().share();
        // Holds every thread started through the services until the gate opens, so the first scan
        // cannot finish before the keys are in.
        host.base.services().start_thread = [gate](std::function<void()> body) {
            std::thread([gate, body = std::move(body)] {
                gate.wait();
                body();
            }).detach();
        };
        host.base.install();
        host.set([&](RootView& v) {
            v.show_workbench = true;
            // Starts the scan through the thread service, unlike scan_project, which would have
            // the tree ready at once.
            v.show_project(root.string());
        });
        ASSERT_TRUE(host.view().file_tree.entries.empty()) << "the scan waits at the gate";

        host.press("ctrl-p");
        host.type("main");
        EXPECT_EQ(host.window->element({"filepicker-status"}).text, "Searching…");
        host.press("enter");
        EXPECT_FALSE(host.view().open_file.has_value());
        EXPECT_TRUE(host.view().file_picker_open);
        // Must come after the Enter and before the gate opens, since that is the moment the case
        // is about.
        if (c.then == Then::TypeOn) host.type("x");
        if (c.then == Then::Close) host.press("escape");

        open_gate.set_value();
        // Waits for the list and not for an open file, because in two of the three cases no file
        // is ever opened.
        ASSERT_TRUE(vantorel::engine::testing::eventually([&] {
            host.window->advance_clock(60ms);
            return !host.view().file_tree.entries.empty();
        }));
        // One more step of the clock after the list is in, so a waiting Enter has had its chance
        // to act. Without it, "nothing opened" could merely mean too early.
        host.window->advance_clock(60ms);
        EXPECT_EQ(host.view().open_file.has_value(), c.opens);
        if (c.opens) {
            EXPECT_EQ(host.view().open_file->rel_path, "src/main.cpp");
            EXPECT_FALSE(host.view().file_picker_open);
        }
    }
}

// The @-list's counterpart of the test above: here a lost Enter could also send the unfinished
// message, so the input is checked while the scan waits.
TEST(ProjectScan, TheMentionListWaitsForTheFirstScanToo) {
    using namespace std::chrono_literals;
    LayersHost host;
    const std::filesystem::path root = host.base.root() / "fresh";
    testing_support::write_file(root / "src/main.cpp", "int main() {}\n");
    std::promise<void> open_gate;
    std::shared_future<void> gate = open_gate.get_future().share();
    host.base.services().start_thread = [gate](std::function<void()> body) {
        std::thread([gate, body = std::move(body)] {
            gate.wait();
            body();
        }).detach();
    };
    host.base.install();
    host.set([&](RootView& v) {
        v.show_workbench = true;
        v.show_project(root.string());
        // Set in the same change as the project, so the list is asked for while the tree is still
        // empty.
        v.set_input("see @main");
    });
    EXPECT_EQ(host.window->element({"at-searching"}).text, "Searching…");
    host.press("enter");
    EXPECT_EQ(host.view().input, "see @main") << "the Enter waits for the list; nothing is sent";
    open_gate.set_value();
    // A mention appears only after the list has arrived and the waiting Enter has been acted on,
    // so this one condition covers both steps.
    ASSERT_TRUE(vantorel::engine::testing::eventually([&] {
        host.window->advance_clock(60ms);
        return !host.view().mentioned_files.empty();
    }));
    EXPECT_EQ(host.view().mentioned_files, std::vector<std::string>{"src/main.cpp"});
    // The input gets the bare name and a space, while the path with its folder is what was
    // recorded above.
    EXPECT_EQ(host.view().input, "see @main.cpp ");
}

}  // namespace
