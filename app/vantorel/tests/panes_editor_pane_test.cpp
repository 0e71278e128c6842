// The editor pane over real files in the window's project folder: the header's notices and buttons, the line
// list and its upkeep, the blinking caret, the pointer rules, saving through the button and closing.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "handlers/editor_pane_handlers.hpp"
#include "handlers/open_file.hpp"
#include "keyed_root.hpp"
#include "panes/editor_pane.hpp"
#include "platform/ui/list.hpp"
#include "root_view_element_host.hpp"
#include "state/editor_line_table.hpp"
#include "style/theme_color.hpp"
#include "testing/reference_picture.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "vantorel_core/store/whole_file.hpp"
#include "widget_test_support.hpp"
#include "widgets/caret.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::panes::EditorLineCache;
using vantorel::panes::EditorNotice;
using vantorel::panes::LineStarts;
using vantorel::shell::RootView;
using vantorel::testing::pixel_at;
using vantorel::testing::RootViewElementHost;
using vantorel_core::DocAccess;
using vantorel_core::EditorDoc;

// --- The line-start table ----------------------------------------------------------------------------

TEST(EditorLineTable, StartsOfEveryLine) {
    // Offsets count bytes of UTF-8 and not characters: each of the two Hangul syllables takes
    // three bytes, the line feed stands at 6, and so "x" starts at 7. An empty text still has one
    // line, and a text ending in a line feed has a last, empty line that starts at the text's
    // size, as 4 does for "a\nb\n".
    struct Case {
        std::string text;
        LineStarts starts;
    };
    const std::vector<Case> cases = {
        {"", {0}}, {"abc", {0}}, {"a\nb\n", {0, 2, 4}}, {"\n\n", {0, 1, 2}}, {"한글\nx", {0, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vantorel::panes::build_line_starts(c.text), c.starts) << c.text;
}

TEST(EditorLineTable, TheCachedTableServesOnlyTheTextItWasBuiltFrom) {
    EditorLineCache cache;
    const auto first = vantorel::panes::cached_line_starts(cache, "abcdefghij");
    // The returned handles are compared here and not the tables' contents, so a rebuilt table with
    // equal offsets would not pass for the cached one.
    EXPECT_EQ(vantorel::panes::cached_line_starts(cache, "abcdefghij"), first)
        << "the same text: the same table";
    // Offset 3 is none of the five bytes the fingerprint samples (0, 5, 9, 2, 7): the fingerprint stays.
    const auto edited = vantorel::panes::cached_line_starts(cache, "abc\nefghij");
    // The edit swaps "d" for a line feed, so the length stays 10 and the sampled bytes a, f, j, c
    // and h stay too. A cache that looked at length and fingerprint alone would hand out the old
    // one-line table here.
    EXPECT_NE(edited, first);
    EXPECT_EQ(*edited, (LineStarts{0, 4}));
    // The cache has moved on to the edited text by now, yet whoever still holds the earlier table
    // goes on reading the offsets of the earlier text.
    EXPECT_EQ(*first, (LineStarts{0})) << "a table is never changed once built";
}

TEST(EditorLineTable, LineOfAnOffset) {
    const LineStarts starts = {0, 2, 4};  // "a\nb\n"
    const std::vector<std::pair<std::size_t, std::size_t>> cases = {{0, 0}, {1, 0}, {2, 1},
                                                                    {3, 1}, {4, 2}, {99, 2}};
    for (const auto& [offset, line] : cases)
        EXPECT_EQ(vantorel::panes::line_of_offset(starts, offset), line) << offset;
}

// --- The pane in a window ------------------------------------------------------------------------------

// The editor pane filling a headless window whose root takes the keys as the main window's does.
ui::Div editor_frame(RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
    return vantorel::testing::keyed_root(view, window, cx)
        .flex()
        .flex_col()
        .size_full()
        .child(vantorel::panes::render_editor_pane(view, window, cx));
}

// Tests put a file or a state into the window, let it draw, and then read elements, pixels and the
// view back. State is changed through host().change or with_view, while view() serves for reading.
class EditorPaneTest : public ::testing::Test {
  protected:
    // The window is built at the first call, so a test that resets host_ gets a new window and a
    // new view from its next call. References taken from view() or window() before such a reset
    // must not be used after it.
    RootViewElementHost& host() {
        if (!host_)
            host_.emplace(editor_frame, ui::Size{640, 420});
        return *host_;
    }
    RootView& view() { return const_cast<RootView&>(host().view()); }
    ui::TestWindow& window() { return host().window(); }
    std::filesystem::path project() { return std::filesystem::path(view().project_root); }

    // Writes `text` into the project as `name` and opens it as the window does.
    void open(const std::string& name, const std::string& text) {
        // The file has to be in the project before open_file is called with its name. The write
        // replaces what stood under that name, so a test that needs another writer's content on
        // disk puts it there after this call.
        testing_support::write_file(project() / name, text);
        host().with_view([&](RootView& v, ui::Window&, ui::Context<RootView>& cx) {
            v.show_workbench = true;
            v.onboarding_open = false;
            vantorel::handlers::open_file(v, name, cx);
        });
        redraw();
    }
    // Needed after with_view and direct input when a test goes on to look at the frame: it asks
    // for a new one and runs the window until nothing is left to do.
    void redraw() {
        window().window().refresh();
        window().run_until_idle();
    }
    std::string on_disk(const std::string& name) {
        return vantorel_core::read_file_text(project() / name).contents;
    }
    std::size_t shown_lines() {
        std::size_t count = 0;
        while (!window().find({ui::ElementId("editor-line", count)}).empty())
            ++count;
        return count;
    }
    bool shows_text(const std::string& text) { return !window().find_text(text).empty(); }

    // The x of the first accent-coloured pixel across the middle of line `line`, if any.
    std::optional<int> accent_x(std::size_t line) {
        // The result is an x in the window, not in the line; callers subtract the line's left
        // edge. Since only colour tells the caret apart, it is found only in the half of the blink
        // that draws it in the accent colour.
        const ui::Bounds bounds = window().element({ui::ElementId("editor-line", line)}).bounds;
        return colour_x(bounds, hex(theme_color(14)));
    }
    // Reads a single row of pixels, at half the height of the bounds, from the left edge up to but
    // not including the right one. The first match wins, so for a caret this is its left side.
    std::optional<int> colour_x(ui::Bounds bounds, std::uint32_t colour) {
        const ui::Pixmap pixels = window().pixels();
        const int y = static_cast<int>(bounds.top() + bounds.size.height / 2);
        for (int x = static_cast<int>(bounds.left()); x < static_cast<int>(bounds.right()); ++x)
            if (near(pixel_at(pixels, x, y), colour))
                return x;
        return std::nullopt;
    }
    // Packs the colour as 0xRRGGBB and drops its alpha. Adding a half rounds to the nearest step
    // instead of cutting off: 0.5 gives 127.5 + 0.5 = 128.
    static std::uint32_t hex(ui::Color c) {
        auto channel = [](float v) { return static_cast<std::uint32_t>(v * 255 + 0.5f); };
        return (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
    }
    // Compares channel by channel, so a large difference in one cannot be evened out by the
    // others. A difference of 24 still passes: 0x10 and 0x28 are near, 0x10 and 0x29 are not.
    static bool near(std::uint32_t a, std::uint32_t b) {
        for (int shift : {0, 8, 16}) {
            const int da = static_cast<int>((a >> shift) & 0xff), db = static_cast<int>((b >> shift) & 0xff);
            if (std::abs(da - db) > 24)
                return false;
        }
        return true;
    }

    // Empty until host() is first called; resetting it drops the window together with its view,
    // scroll position and open file.
    std::optional<RootViewElementHost> host_;
};

TEST_F(EditorPaneTest, WithoutADocumentThePaneIsEmpty) {
    ASSERT_FALSE(view().open_file.has_value());
    EXPECT_TRUE(window().find({"editor-body"}).empty());
    EXPECT_TRUE(window().find({"editor-close"}).empty());
}

TEST_F(EditorPaneTest, HeaderNoticeAndSaveButtonPerState) {
    struct Case {
        const char* name;
        bool modified;
        bool external_change;
        bool read_only;
        std::vector<std::string> notices;  // the header's texts after the path
        std::optional<std::size_t> save_background;
    };
    // The notices exclude each other, with "Read only" before the external change and that before
    // "Unsaved". The button's colour follows the edit alone: a file both edited and changed on
    // disk shows the external notice but keeps the accent background 14.
    const std::vector<Case> cases = {
        {"as saved", false, false, false, {}, 4},
        {"edited", true, false, false, {"● Unsaved"}, 14},
        {"changed on disk", false, true, false, {"⚠ Changed externally — Ctrl+S again to overwrite"}, 4},
        {"edited and changed on disk",
         true,
         true,
         false,
         {"⚠ Changed externally — Ctrl+S again to overwrite"},
         14},
        {"read only", false, false, true, {"Read only"}, std::nullopt},
        {"read only with an edit in its buffer", true, false, true, {"Read only"}, std::nullopt},
    };
    const std::vector<std::string> all = {"● Unsaved", "⚠ Changed externally — Ctrl+S again to overwrite",
                                          "Read only"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document is made from text given here and not through open(), so the flags can be
        // combined freely, without a file on disk that would have to bring each state about.
        host().change([&](RootView& v) {
            v.show_workbench = true;
            v.open_file = EditorDoc::open("src/main.rs", "/nowhere/src/main.rs", "fn main() {}\n",
                                          c.read_only ? DocAccess::ReadOnly : DocAccess::Editable);
            if (c.modified)
                v.open_file->buffer.insert("// ");
            v.open_file->external_change = c.external_change;
        });
        EXPECT_TRUE(shows_text("📄 src/main.rs"));
        // Goes through all three notices and not just the expected ones, so a notice that wrongly
        // stays beside the right one fails the case too.
        for (const std::string& notice : all) {
            const bool expected = std::find(c.notices.begin(), c.notices.end(), notice) != c.notices.end();
            EXPECT_EQ(shows_text(notice), expected) << notice;
        }
        const auto save = window().find({"editor-save"});
        // An assertion rather than an expectation, because front() below must not be reached with
        // an empty list. No background in the case stands for no button at all.
        ASSERT_EQ(save.size(), c.save_background ? 1u : 0u);
        if (c.save_background) {
            EXPECT_EQ(save.front().background, std::optional<ui::Color>(theme_color(*c.save_background)));
            // The text colour goes with the background: 15 on the accent 14 of an edited file, 9
            // on the plain 4.
            EXPECT_EQ(save.front().text_color, theme_color(*c.save_background == 14 ? 15 : 9));
            EXPECT_EQ(save.front().text, "Save Ctrl+S");
        }
        EXPECT_EQ(window().element({"editor-close"}).text, "✕ Close");
    }
}

// A file opened through a link that leads out of the project: the header names where a save writes, before
// any save; a file of the project itself shows no such name.
TEST_F(EditorPaneTest, TheHeaderNamesWhereALinkOutOfTheProjectLeads) {
    testing_support::TempDir outside;
    // The path is resolved first because a temporary folder can itself lie behind a link, as /tmp
    // does on macOS. The header shows the resolved target, and an unresolved path would not match
    // its text.
    const std::filesystem::path secret = std::filesystem::canonical(outside.path()) / "secret.txt";
    testing_support::write_file(secret, "one\n");
    host();
    std::filesystem::create_symlink(secret, project() / "notes.txt");
    // Opened by hand, since open() would first write a text under this name.
    host().with_view([&](RootView& v, ui::Window&, ui::Context<RootView>& cx) {
        v.show_workbench = true;
        v.onboarding_open = false;
        vantorel::handlers::open_file(v, "notes.txt", cx);
    });
    redraw();
    EXPECT_TRUE(shows_text("📄 notes.txt"));
    ASSERT_EQ(window().find({"editor-link-target"}).size(), 1u);
    EXPECT_TRUE(shows_text("→ " + secret.string()));

    // Opened in the same window, so the target's name has to go away with the linked file and not
    // merely be missing from a fresh header.
    open("plain.txt", "two\n");
    EXPECT_TRUE(shows_text("📄 plain.txt"));
    EXPECT_TRUE(window().find({"editor-link-target"}).empty());
}

TEST_F(EditorPaneTest, LineListCountsAndTheCaretsLine) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> keys;
        std::size_t lines;
        std::size_t caret_line;
    };
    const std::vector<Case> cases = {
        {"an empty file", "", {}, 1, 0},
        {"a text ending in a line feed", "a\nb\n", {"ctrl-a", "right"}, 3, 2},
        {"the caret at the start", "one\ntwo", {"ctrl-a", "left"}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open("lines.txt", c.text);
        for (const std::string& key : c.keys)
            window().key_down(key);
        // Tick 0 lies in the half of the blink that shows the caret; in the other half accent_x
        // would find it on no line.
        host().change([](RootView& v) { v.tick = 0; });
        EXPECT_EQ(shown_lines(), c.lines);
        EXPECT_EQ(view().editor_line_count, static_cast<std::int64_t>(c.lines));
        // Every line is checked, so the caret must be drawn on its own line and on no other.
        for (std::size_t line = 0; line < c.lines; ++line) {
            EXPECT_EQ(accent_x(line).has_value(), line == c.caret_line) << "line " << line;
        }
    }
    // The caret of an empty file stands at the line's left edge.
    open("empty.txt", "");
    host().change([](RootView& v) { v.tick = 0; });
    const ui::Bounds line = window().element({ui::ElementId("editor-line", 0)}).bounds;
    ASSERT_TRUE(accent_x(0).has_value());
    EXPECT_LE(*accent_x(0) - static_cast<int>(line.left()), 1);
}

TEST_F(EditorPaneTest, CaretBlinksAndSitsAtTheLineEndOrTheNextStart) {
    open("blink.txt", "abc\ndef");
    // A full blink takes twelve ticks: shown from 0 to 5, hidden from 6 to 11, shown again at 12.
    // In "abc\ndef" the line feed is byte 3, so a caret at 3 stands after "abc" and one at 4
    // before "def".
    struct Case {
        std::size_t caret;
        std::uint64_t tick;
        std::optional<std::size_t> accent_line;  // none: the caret is in the surface colour
        bool at_line_end;
    };
    const std::vector<Case> cases = {
        {3, 0, 0, true},   // the end of line 0, before its "\n"
        {4, 0, 1, false},  // one byte further: the start of line 1
        {4, 5, 1, false},  // ticks 0–5 show it
        {4, 6, std::nullopt, false},
        {4, 11, std::nullopt, false},
        {4, 12, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("caret " + std::to_string(c.caret) + " tick " + std::to_string(c.tick));
        host().change([&](RootView& v) {
            v.open_file->buffer.collapse_at(c.caret);
            // The tick and its blink half, as the update loop moves them on together.
            v.tick = c.tick;
            v.caret_blink.set(vantorel::dialogs::caret_blink_at(c.tick));
        });
        for (std::size_t line = 0; line < 2; ++line)
            EXPECT_EQ(accent_x(line).has_value(), c.accent_line == line) << "line " << line;
        if (!c.accent_line) {
            const ui::Bounds row = window().element({ui::ElementId("editor-line", 1)}).bounds;
            EXPECT_TRUE(colour_x(row, hex(theme_color(1))).has_value()) << "drawn in the surface colour";
            continue;
        }
        const ui::ElementInfo line = window().element({ui::ElementId("editor-line", *c.accent_line)});
        const int x = *accent_x(*c.accent_line) - static_cast<int>(line.bounds.left());
        if (c.at_line_end) {
            EXPECT_GT(x, 10) << "after the line's text";
        } else {
            EXPECT_LE(x, 1) << "at the line's left edge";
        }
    }
}

// Whatever moves the caret or changes the text brings the caret's line into the list's view, and a new line
// count keeps the view where it was instead of jumping to the first line; the wheel alone leaves the
// caret behind.
TEST_F(EditorPaneTest, TheCaretStaysInViewAfterEachKeyKind) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + std::to_string(i) + "\n";
    const auto offset_of_line = [&](int line) { return text.find("line " + std::to_string(line) + "\n"); };
    const auto scroll_down = [&](float pixels) {
        // A negative delta moves the view down the file. The window then runs until idle, so the
        // first visible index read afterwards belongs to the scrolled view.
        window().scroll_wheel(window().center_of({"editor-body"}), {0, -pixels});
        window().run_until_idle();
    };
    // Each action starts from a newly opened file and has to leave the caret's line built and
    // inside the list. The actions call window() and view() when they run, so they reach the
    // window made for their own case.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::optional<std::size_t> caret_line;  // where the caret is afterwards, when the case fixes it
        bool keeps_scroll = false;               // the view did not go back to the first line
    };
    const std::vector<Case> cases = {
        {"the first key after opening", [&] { window().key_down("x"); }, 3000, true},
        {"sixty downs from the top",
         [&] {
             host().change([](RootView& v) { v.open_file->buffer.collapse_at(0); });
             for (int i = 0; i < 60; ++i) window().key_down("down");
         },
         60},
        {"a click after the wheel, then Enter",
         [&] {
             host().change([](RootView& v) { v.open_file->buffer.collapse_at(0); });
             scroll_down(2500);
             // Read only after the wheel, so the click hits a row in the scrolled view. Enter
             // there adds a line, and the changed count must not send the list back to the top.
             const std::size_t first = view().editor_list_state.first_visible_index();
             window().click({ui::ElementId("editor-line", first + 3)});
             window().key_down("enter");
         },
         std::nullopt, true},
        {"typing after the wheel took the view away",
         [&] {
             host().change([&](RootView& v) { v.open_file->buffer.collapse_at(offset_of_line(10)); });
             scroll_down(20000);
             window().key_down("x");
         },
         10},
        {"Enter at the last line in view",
         [&] {
             // Coming from the top, line 200 is revealed as the view's last line.
             host().change([](RootView& v) { v.open_file->buffer.collapse_at(0); });
             host().change([&](RootView& v) { v.open_file->buffer.collapse_at(offset_of_line(200)); });
             for (int i = 0; i < 5; ++i) window().key_down("enter");
         },
         205, true},
        {"page down three times", [&] {
             host().change([](RootView& v) { v.open_file->buffer.collapse_at(0); });
             for (int i = 0; i < 3; ++i) window().key_down("pagedown");
         },
         std::nullopt, true},
        {"page up twice from the end", [&] {
             for (int i = 0; i < 2; ++i) window().key_down("pageup");
         },
         std::nullopt, true},
        {"undo of a paste far above", [&] {
             host().change([](RootView& v) {
                 v.open_file->buffer.collapse_at(0);
                 v.open_file->buffer.insert("pasted\npasted\n");
                 v.open_file->buffer.collapse_at(v.open_file->buffer.text.size());
             });
             window().key_down("ctrl-z");
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a new window the scroll position and caret of the previous case would carry
        // over, and a case could pass on them.
        host_.reset();
        open("long.txt", text);
        c.act();
        redraw();
        const vantorel_core::EditBuffer& buffer = view().open_file->buffer;
        // The line is worked out from a table built here and not from the pane's cached one, so an
        // outdated cache cannot agree with itself.
        const std::size_t caret_line = vantorel::panes::line_of_offset(
            vantorel::panes::build_line_starts(buffer.text), buffer.cursor());
        if (c.caret_line) {
            EXPECT_EQ(caret_line, *c.caret_line);
        }
        if (c.keeps_scroll) {
            EXPECT_GT(view().editor_list_state.first_visible_index(), 0u);
        }
        // The list builds only rows around its view, so a caret that was left behind shows up as
        // an element that is not found. The assertion also guards front() below.
        const auto shown = window().find({ui::ElementId("editor-line", caret_line)});
        ASSERT_EQ(shown.size(), 1u) << "the caret's line " << caret_line << " is not built";
        const ui::Bounds lines = window().element({"editor-lines"}).bounds;
        // Half a pixel of room allows for rounding in the layout; beyond that the whole row must
        // lie inside the list, not just a part of it.
        EXPECT_GE(shown.front().bounds.top(), lines.top() - 0.5f);
        EXPECT_LE(shown.front().bounds.bottom(), lines.bottom() + 0.5f);
    }

    // The wheel alone moves the view away from the caret, and a character typed keeps a line count that
    // did not change, and the view, where they are while the caret is in view.
    host_.reset();
    open("long.txt", text);
    host().change([&](RootView& v) { v.open_file->buffer.collapse_at(offset_of_line(10)); });
    scroll_down(3000);
    EXPECT_TRUE(window().find({ui::ElementId("editor-line", 10)}).empty());
    const std::size_t first = view().editor_list_state.first_visible_index();
    ASSERT_GT(first, 10u);
    // The row after the first visible one is clicked because the first may be cut off by the top
    // edge, and bringing it fully into view would move the list.
    window().click({ui::ElementId("editor-line", first + 1)});
    window().key_down("x");
    EXPECT_EQ(view().editor_list_state.first_visible_index(), first);
}

TEST_F(EditorPaneTest, AnEditThatKeepsTheFingerprintStillShowsTheNewLine) {
    // Offset 3 of a 10-byte text is none of the bytes the fingerprint samples.
    open("stale.txt", "abcdefghij");
    // This confirms that the one-line text has been drawn, and so that its table was in use,
    // before the edit below makes it outdated.
    ASSERT_EQ(shown_lines(), 1u);
    // The selected "d" replaced by Enter.
    host().change([](RootView& v) {
        v.open_file->buffer.replace_range(3, 4, "\n", vantorel_core::Composition::Finished);
    });
    ASSERT_EQ(view().open_file->buffer.text, "abc\nefghij");
    EXPECT_EQ(shown_lines(), 2u);
    // The second row's text has to be cut at the new start, 4, which shows that the rows use the
    // new table and not just a new count.
    EXPECT_EQ(window().element({ui::ElementId("editor-line", 1)}).text, "efghij");
}

TEST_F(EditorPaneTest, PointerPlacesTheCaretExtendsWithShiftAndDrags) {
    open("pointer.txt", "first line\nsecond line\nthird line");
    // Gives a window point for a byte column of a line, taken from the layout as drawn. One pixel
    // to the right and half a line down puts it inside the character's cell, where rounding cannot
    // tip it to a neighbour.
    const auto point = [&](std::size_t line, std::size_t column) {
        const ui::ElementInfo info = window().element({ui::ElementId("editor-line", line)});
        EXPECT_TRUE(info.text_layout.has_value());
        const auto caret = info.text_layout->position_for_index(column);
        // The layout answers in window coordinates.
        return ui::Point{caret->origin.x + 1, caret->origin.y + caret->line_height / 2};
    };
    // Marks the first two bytes as text still being composed, so there is a composition for the
    // press below to end.
    host().change([](RootView& v) { v.open_file->buffer.marked_range = vantorel_core::ByteRange{0, 2}; });
    window().mouse_down(point(1, 3));
    window().mouse_up(point(1, 3));
    window().run_until_idle();
    // A function and not a reference, so each check reads the buffer of the file as it is open at
    // that moment.
    const auto& buffer = [&]() -> const vantorel_core::EditBuffer& { return view().open_file->buffer; };
    EXPECT_EQ(buffer().cursor(), 11u + 3u);
    EXPECT_TRUE(buffer().selection_empty());
    EXPECT_FALSE(buffer().marked_range.has_value()) << "a press ends the composition";

    ui::Modifiers shift;
    shift.shift = true;
    window().mouse_down(point(0, 5), ui::MouseButton::Left, shift);
    window().mouse_up(point(0, 5), ui::MouseButton::Left, shift);
    window().run_until_idle();
    // The press before left the anchor at 14, and the shift press moves only the cursor, to 5. The
    // range is kept in ascending order, so cursor_at_start has to say that the cursor is its lower
    // end.
    EXPECT_EQ(buffer().selection_start, 5u);
    EXPECT_EQ(buffer().selection_end, 14u);
    EXPECT_TRUE(buffer().cursor_at_start);

    // A drag down two lines and back up one ends where the pointer stopped.
    ui::PressedButtons left;
    left.left = true;
    window().mouse_down(point(0, 2));
    window().mouse_move(point(2, 4), left);
    window().mouse_move(point(1, 6), left);
    window().mouse_up(point(1, 6));
    window().run_until_idle();
    EXPECT_EQ(buffer().anchor(), 2u);
    EXPECT_EQ(buffer().cursor(), 11u + 6u);
    EXPECT_TRUE(view().editor_focused);
    EXPECT_FALSE(view().input_focused);
}

TEST_F(EditorPaneTest, AReadOnlyFileHasNoSaveButtonNoCaretAndTakesNoEdits) {
    std::string big;
    // The loop stops at the first size above the limit, since a text of exactly the limit would
    // not show the read-only rule. Lines of 100 bytes keep each row short.
    while (big.size() <= vantorel_core::kEditorTextLimitBytes)
        big += std::string(99, 'r') + "\n";
    open("big.log", big);
    ASSERT_TRUE(view().open_file->read_only);
    EXPECT_TRUE(window().find({"editor-save"}).empty());
    EXPECT_TRUE(shows_text("Read only"));
    // Puts the focus on the composer, so that a later change of focus can only come from a press,
    // and sets the tick to a shown half of the blink, so that a missing caret is not just a hidden
    // one.
    host().change([](RootView& v) {
        v.input_focused = true;
        v.editor_focused = false;
        v.tick = 0;
    });

    // A press on the body outside the lines leaves the focus; a press on a line takes it.
    const ui::Bounds body = window().element({"editor-body"}).bounds;
    window().click({body.left() + 2, body.bottom() - 2});
    window().run_until_idle();
    EXPECT_FALSE(view().editor_focused);
    EXPECT_TRUE(view().input_focused);
    const std::string before = view().open_file->buffer.text;
    const ui::Bounds line = window().element({ui::ElementId("editor-line", 0)}).bounds;
    window().click({line.left() + 20, line.top() + 5});
    window().run_until_idle();
    EXPECT_TRUE(view().editor_focused);
    EXPECT_FALSE(view().input_focused);
    EXPECT_FALSE(accent_x(0).has_value()) << "no caret";
    // The editor has the focus at this point, so the keys do reach it and the unchanged text shows
    // that they are refused there.
    window().type_text("z");
    window().key_down("enter");
    EXPECT_EQ(view().open_file->buffer.text, before);
}

TEST_F(EditorPaneTest, ABodyPressFocusesAWritableFile) {
    open("notes.md", "one line\n");
    host().change([](RootView& v) {
        v.input_focused = true;
        v.editor_focused = false;
    });
    const ui::Bounds body = window().element({"editor-body"}).bounds;
    // The same spot as in the read-only test, two pixels inside the body's lower left corner, but
    // in an editable file a press beside the lines is enough to take the focus.
    window().click({body.left() + 2, body.bottom() - 2});
    window().run_until_idle();
    EXPECT_TRUE(view().editor_focused);
    EXPECT_FALSE(view().input_focused);
}

TEST_F(EditorPaneTest, SavingAfterAnotherWriterWarnsOnceThenOverwrites) {
    open("shared.txt", "one\n");
    // Written after the open, so the content on disk is no longer what the document was read from.
    testing_support::write_file(project() / "shared.txt", "theirs\n");
    window().type_text("mine ");
    EXPECT_TRUE(shows_text("● Unsaved"));

    // The first save writes nothing and only raises the notice. The edit is still unsaved, but its
    // own notice gives way to the external one.
    window().click({"editor-save"});
    window().run_until_idle();
    EXPECT_EQ(on_disk("shared.txt"), "theirs\n");
    EXPECT_TRUE(shows_text("⚠ Changed externally — Ctrl+S again to overwrite"));
    EXPECT_FALSE(shows_text("● Unsaved"));

    window().click({"editor-save"});
    window().run_until_idle();
    // The second save writes the whole buffer over the other writer's text without merging. "mine
    // " comes after "one\n" because the caret stood at the text's end when it was typed.
    EXPECT_EQ(on_disk("shared.txt"), "one\nmine ");
    EXPECT_FALSE(shows_text("⚠ Changed externally — Ctrl+S again to overwrite"));
    EXPECT_FALSE(shows_text("● Unsaved"));
    EXPECT_EQ(window().element({"editor-save"}).background, std::optional<ui::Color>(theme_color(4)))
        << "the button's look follows the save";
}

TEST_F(EditorPaneTest, ACrLfFileIsShownWithLfAndWrittenBackWithCrLf) {
    open("dos.txt", "alpha\r\nbeta\r\n");
    EXPECT_EQ(view().open_file->buffer.text, "alpha\nbeta\n");
    EXPECT_EQ(shown_lines(), 3u);
    // Turning the line ends into plain line feeds on opening does not count as an edit; only the
    // typing below does.
    EXPECT_FALSE(shows_text("● Unsaved"));
    host().change([](RootView& v) { v.open_file->buffer.collapse_at(0); });
    window().type_text("> ");
    EXPECT_TRUE(shows_text("● Unsaved"));
    window().click({"editor-save"});
    window().run_until_idle();
    // The buffer holds line feeds alone, so the save has to put a carriage return before each of
    // them, also on the line that was not touched.
    EXPECT_EQ(on_disk("dos.txt"), "> alpha\r\nbeta\r\n");
    EXPECT_FALSE(shows_text("● Unsaved"));
}

TEST_F(EditorPaneTest, CloseDropsTheFileAndGivesTheComposerTheKeys) {
    open("close.txt", "text");
    window().type_text("unsaved ");
    ASSERT_TRUE(view().editor_focused);
    window().click({"editor-close"});
    window().run_until_idle();
    // Asserted before the second click, which closes the file and drops its edits because it
    // repeats the first.
    ASSERT_TRUE(view().open_file.has_value()) << "unsaved edits: the first click only warns";
    EXPECT_EQ(view().toast, "Unsaved changes in close.txt: Ctrl+S saves, repeat to discard");
    window().click({"editor-close"});
    window().run_until_idle();
    EXPECT_FALSE(view().open_file.has_value());
    EXPECT_TRUE(view().input_focused);
    EXPECT_FALSE(view().editor_focused);
    EXPECT_TRUE(window().find({"editor-body"}).empty());
    EXPECT_EQ(on_disk("close.txt"), "text") << "closing writes nothing";
}

TEST_F(EditorPaneTest, ReferencePicture) {
    vantorel::testing::ThemeGuard theme;
    // The font size, like the tick below, is fixed because the picture is compared with a stored
    // one and would change with either.
    host().change([](RootView& v) { v.font_size = 15; });
    open("src/lib.rs",
         "pub fn add(a: i32, b: i32) -> i32 {\n    a + b\n}\n\npub fn sub(a: i32, b: i32) -> i32 {\n    a - "
         "b\n}\n");
    host().change([](RootView& v) {
        v.open_file->buffer.collapse_at(0);
        v.open_file->buffer.insert("// Arithmetic helpers.\n");
        // The inserted line is 23 bytes long, so offset 30 is column 7 of the next line, at "add",
        // and 70 is just after the first closing brace. The picture thus holds a selection that
        // starts and ends inside lines and runs over a whole line between them, with the caret at
        // its end.
        v.open_file->buffer.selection_start = 30;
        v.open_file->buffer.selection_end = 70;
        v.open_file->buffer.cursor_at_start = false;
        v.tick = 0;
    });
    EXPECT_TRUE(testing_support::matches_reference_picture(
        window().pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / "editor_pane.png",
        std::filesystem::path(VANTOREL_BINARY_DIR) / "editor_pane.actual.png"));
}

}  // namespace
