// The editor lines: bounds from the line-start table, text, selection highlight and caret per line, and the
// press and drag listeners that place the caret and the selection.

#include "widgets/editor_line.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "handlers/text_input_handlers.hpp"
#include "root_view_element_host.hpp"
#include "style/theme_color.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "widget_test_support.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::dialogs::editor_line_bounds;
using vantorel::dialogs::editor_line_text;
using vantorel::dialogs::EditorLineContext;
using vantorel::dialogs::render_editor_line;
using vantorel::frame::theme_color;
using vantorel::handlers::EditorLineBounds;
using vantorel::shell::RootView;
using vantorel::testing::first_node;
using vantorel::testing::line_starts_of;
using vantorel::testing::RootViewElementHost;
using Kind = ui::ElementNode::Kind;

// Replaces the document and sets the flags a caret depends on, so each case starts from a state in
// which a caret may be drawn. Tests share one host over several cases, and this call also undoes
// what the previous case switched on, such as settings_open.
void open_text(RootView& view, std::string text, vantorel_core::DocAccess access = vantorel_core::DocAccess::Editable) {
    view.open_file = vantorel_core::EditorDoc::open("a.txt", "/tmp/a.txt", text, access);
    view.editor_focused = true;
    view.input_focused = false;
    view.show_workbench = true;
    view.palette_open = false;
    view.settings_open = false;
    view.file_picker_open = false;
}

// Writes the byte offsets straight into the buffer without going through the handlers under test.
// A file must be open. Equal offsets make a plain caret; otherwise cursor_at_start tells which end
// moves and which one is the anchor.
void select(RootView& view, std::size_t start, std::size_t end, bool cursor_at_start = false) {
    auto& buffer = view.open_file->buffer;
    buffer.selection_start = start;
    buffer.selection_end = end;
    buffer.cursor_at_start = cursor_at_start;
}

// What one frame drew of each line.
struct DrawnLine {
    std::string text;
    // Offsets count from the start of the line, not of the text. Empty when nothing on the line is
    // highlighted.
    std::vector<ui::TextRun> runs;
    bool caret = false;
    std::optional<std::size_t> caret_column;  // where the painted caret sits, by the line's own layout
    // Copied while the frame is being built and asked for positions later, by point_at.
    ui::TextLayout layout;
    float min_height = 0;
    // True only when the line has both a press and a move listener; one of the two is not enough.
    bool listens = false;
};

// The editor text as lines, the way the editor pane lists them; the table is taken from `table_text` when
// one is given (a table that lags behind the text), else from the text itself.
class EditorLinesHost {
  public:
    // The render callback holds `this`, so the object must stay where it was built for as long as
    // the host draws.
    EditorLinesHost()
        : host([this](RootView& view, ui::Window& window, ui::Context<RootView>& cx) { return render(view, window, cx); },
               {480, 400}) {}

    // Declared before the host, whose first frame fills them.
    std::optional<std::vector<std::size_t>> table_override;
    // The text length recorded together with the table. It decides only where the last line ends:
    // with the table {0, 2, 9} and 20 here, that line is [9, 20).
    std::optional<std::size_t> length_override;
    std::vector<DrawnLine> lines;
    RootViewElementHost host;

    // A point over `column` of line `line`: just right of the column's caret position, halfway down.
    ui::Point point_at(std::size_t line, std::size_t column) {
        // The position comes from the layout of the last frame, so new text has to be drawn before
        // a point is asked for. A line that was not drawn makes at() throw.
        std::optional<ui::CaretPosition> caret = lines.at(line).layout.position_for_index(column);
        EXPECT_TRUE(caret.has_value()) << "line " << line << " column " << column;
        if (!caret) return {};
        // One pixel right of the caret position and half a line down keeps the point inside the
        // line and close to this column, so that a press there is expected to land on `column`
        // itself.
        return {caret->origin.x + 1.0f, caret->origin.y + caret->line_height / 2};
    }

  private:
    // Runs for every frame and refills `lines`, so the tests see the latest frame only and must
    // read it after the change they made.
    ui::Div render(RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
        lines.clear();
        // With no file open two lines are still drawn, so the test of that state has lines to look
        // at and to press.
        const std::string text = view.open_file ? view.open_file->buffer.text : std::string("one\ntwo");
        // One table is shared by all lines of the frame. The shared pointer keeps it alive after
        // this function returns, when a press or a drag may still need it.
        auto starts = std::make_shared<const std::vector<std::size_t>>(table_override.value_or(line_starts_of(text)));
        // The editor pane's own press and drag actions.
        EditorLineContext context{starts, length_override.value_or(text.size()), cx.weak_entity(),
                                  vantorel::handlers::place_editor_cursor, vantorel::handlers::drag_editor_selection};
        ui::Div column = ui::div().flex().flex_col().w(ui::px(400)).p(ui::px(8));
        // Counts the table's entries, not the line breaks in the text: a stale table of three
        // entries draws three lines even over a text of two.
        for (std::size_t i = 0; i < starts->size(); ++i) {
            ui::Div line = render_editor_line(i, context, window, cx.app()).id(ui::ElementId("line", i));
            // The node has to be read before the next statement moves the line into the column.
            lines.push_back(describe(line.node()));
            column = std::move(column).child(std::move(line));
        }
        return column;
    }

    // Reads the element tree rather than pixels. A line without styled text keeps the defaults:
    // empty text, no runs and an empty layout.
    static DrawnLine describe(const ui::ElementNode& node) {
        DrawnLine drawn;
        // `handlers` can be null, so it is tested before the listener lists are looked at.
        drawn.listens = node.handlers && !node.handlers->mouse_down.empty() && !node.handlers->mouse_move.empty();
        // Only a minimum given in pixels is recorded; with another unit the field stays 0.
        if (node.style.min_height.unit == ui::Length::Unit::Px) drawn.min_height = node.style.min_height.value;
        if (const ui::ElementNode* styled = first_node(node, Kind::StyledText)) {
            drawn.text = styled->styled_text.text();
            drawn.runs = styled->styled_text.runs();
            drawn.layout = styled->styled_text.layout();
        }
        // Any canvas inside the line counts as the caret. If lines ever draw a canvas for
        // something else, the caret checks below would read it as a caret.
        drawn.caret = first_node(node, Kind::Canvas) != nullptr;
        return drawn;
    }
};

TEST(EditorLineBoundsTest, FollowTheTableAndTheRecordedLength) {
    struct Case {
        std::vector<std::size_t> starts;
        std::size_t index, length;
        EditorLineBounds expected;
    };
    const std::vector<Case> cases = {
        {{0, 4, 8}, 0, 11, {0, 3}},   // "abc\ndef\nghi": the end is the "\n"
        {{0, 4, 8}, 1, 11, {4, 7}},
        {{0, 4, 8}, 2, 11, {8, 11}},  // the last line ends at the recorded length
        {{0, 1}, 0, 1, {0, 0}},       // "\n": an empty first line
        {{0, 1}, 1, 1, {1, 1}},       // and an empty last line
        {{0, 0}, 0, 0, {0, 0}},       // a broken table does not go below 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor_line_bounds(c.starts, c.index, c.length), c.expected) << "line " << c.index;
}

// Bounds are byte offsets. Each Korean letter takes three bytes, so in "한글\n😀" the line break is
// byte 6 and the four-byte emoji fills [7, 11). A bound of 1 falls inside the first letter.
TEST(EditorLineTextTest, IsEmptyWhenTheBoundsNoLongerFitTheText) {
    struct Case {
        std::string text;
        EditorLineBounds line;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"abc\ndef", {4, 7}, "def"},
        {"한글\n😀", {7, 11}, "😀"},
        {"한글", {0, 1}, std::nullopt},   // ends inside a character
        {"한글", {1, 3}, std::nullopt},   // starts inside one
        {"abc", {2, 9}, std::nullopt},   // past the text
        {"abc", {2, 1}, std::nullopt},   // backwards
        {"abc", {3, 3}, ""},
    };
    for (const Case& c : cases) {
        // The result is a view into the case's text, or nothing. It is copied to a string to
        // compare, and an empty line such as {3, 3} in "abc" must give "" rather than nothing.
        std::optional<std::string_view> got = editor_line_text(c.text, c.line);
        EXPECT_EQ(got ? std::optional<std::string>(std::string(*got)) : std::nullopt, c.expected)
            << c.line.start << ".." << c.line.end;
    }
}

TEST(EditorLine, WithNoFileOpenIsAnEmptyBlockThatIgnoresPresses) {
    EditorLinesHost editor;
    // The focus starts on the input, so a press that wrongly reached the editor's handler would
    // show as a change of both flags.
    editor.host.change([](RootView& view) {
        view.open_file.reset();
        view.input_focused = true;
        view.editor_focused = false;
    });
    ASSERT_EQ(editor.lines.size(), 2u);
    for (const DrawnLine& line : editor.lines) {
        EXPECT_EQ(line.text, "");
        EXPECT_FALSE(line.listens);
        EXPECT_FALSE(line.caret);
    }
    // Counted after the change has been drawn, so a redraw asked for by the press or by the move
    // would raise it.
    const std::uint64_t notifies = editor.host.ui_window().notify_count();
    // The press is aimed by the element's bounds, because a line drawn without text has no caret
    // position that point_at could use.
    ui::ElementInfo first = editor.host.window().element({ui::ElementId("line", 0)});
    editor.host.window().mouse_down({first.bounds.left() + 4, first.bounds.top()});
    editor.host.window().mouse_move({first.bounds.left() + 8, first.bounds.top()}, ui::PressedButtons{.left = true});
    EXPECT_TRUE(editor.host.view().input_focused);
    EXPECT_FALSE(editor.host.view().editor_focused);
    EXPECT_EQ(editor.host.ui_window().notify_count(), notifies);
}

// In "a\n\nb" the middle line is [2, 2): offset 1 ends the first line and offset 3 starts the
// last, so a caret at 2 belongs to the empty line alone.
TEST(EditorLine, EmptyLineIsOneSpaceAtTheMinimumHeight) {
    EditorLinesHost editor;
    for (float font_size : {15.0f, 11.0f}) {
        editor.host.change([&](RootView& view) {
            open_text(view, "a\n\nb");
            select(view, 2, 2);  // the caret on the empty line
            view.font_size = font_size;
        });
        ASSERT_EQ(editor.lines.size(), 3u);
        // The space exists only in what is drawn; the buffer's line stays empty.
        EXPECT_EQ(editor.lines[1].text, " ");
        // The minimum height follows the font size: 23 pixels at size 15 and 17 at size 11.
        EXPECT_EQ(editor.lines[1].min_height, font_size == 15.0f ? 23.0f : 17.0f);
        EXPECT_TRUE(editor.lines[1].caret);
        EXPECT_FALSE(editor.lines[0].caret);
        EXPECT_FALSE(editor.lines[2].caret);
        ui::ElementInfo info = editor.host.window().element({ui::ElementId("line", 1)});
        EXPECT_GE(info.bounds.size.height, editor.lines[1].min_height);
        EXPECT_EQ(info.text_color, theme_color(7));
    }
}

// The lines are [0, 2], [3, 5] and [6, 6] with both ends included. The "\n" between two lines
// keeps the end of one and the start of the next a byte apart, so no offset fits two lines.
TEST(EditorLine, CaretBelongsToOneLineOnly) {
    // "ab\ncd\n": three lines, the last one empty.
    struct Case {
        std::size_t caret;
        // One entry per line, in order; exactly one is true in each case.
        std::vector<bool> drawn_on;
    };
    const std::vector<Case> cases = {
        {0, {true, false, false}},
        {2, {true, false, false}},  // at the end of a line, before its "\n"
        {3, {false, true, false}},  // just after the "\n"
        {5, {false, true, false}},
        {6, {false, false, true}},  // a text ending in "\n" has an empty last line that holds the caret
    };
    EditorLinesHost editor;
    for (const Case& c : cases) {
        editor.host.change([&](RootView& view) {
            open_text(view, "ab\ncd\n");
            select(view, c.caret, c.caret);
        });
        ASSERT_EQ(editor.lines.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(editor.lines[i].caret, c.drawn_on[i]) << "caret " << c.caret << " line " << i;
    }
}

TEST(EditorLine, NoCaretWhereTheEditorMayNotShowOne) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*apply)(RootView&);
    };
    // The first case changes nothing and must show the caret. Without it the other cases would
    // also pass if no caret were ever drawn.
    const std::vector<Case> cases = {
        {"editable and focused", [](RootView&) {}},
        {"read-only", [](RootView& v) { v.open_file->read_only = true; }},
        {"palette open", [](RootView& v) { v.palette_open = true; }},
        {"file picker open", [](RootView& v) { v.file_picker_open = true; }},
        {"settings open", [](RootView& v) { v.settings_open = true; }},
        {"workspace mode", [](RootView& v) { v.show_workbench = false; }},
        {"not focused", [](RootView& v) { v.editor_focused = false; }},
    };
    EditorLinesHost editor;
    for (const Case& c : cases) {
        editor.host.change([&](RootView& view) {
            open_text(view, "abc");
            select(view, 1, 1);
            // Has to come after open_text, which sets these same flags and would undo the case.
            c.apply(view);
        });
        // The expectation hangs on the name, so renaming the first case also means changing this
        // string.
        EXPECT_EQ(editor.lines.at(0).caret, std::string(c.name) == "editable and focused") << c.name;
    }
}

TEST(EditorLine, SelectionIsHighlightedOnTheLinesItCovers) {
    EditorLinesHost editor;
    // "ab\n\n한글\nxyz": the selection runs from inside the first line to inside the fourth.
    editor.host.change([](RootView& view) {
        // The lines start at bytes 0, 3, 4 and 11. The selection [1, 13) therefore covers [1, 2)
        // of the first line, all six bytes of the third, and 13 - 11 = 2 bytes of the fourth.
        open_text(view, "ab\n\n한글\nxyz");
        select(view, 1, 13);
    });
    ASSERT_EQ(editor.lines.size(), 4u);
    // Looks at the first run only and gives nothing for a line without runs.
    auto range_of = [&](std::size_t i) -> std::optional<std::pair<std::size_t, std::size_t>> {
        if (editor.lines[i].runs.empty()) return std::nullopt;
        return std::pair{editor.lines[i].runs[0].start, editor.lines[i].runs[0].end};
    };
    EXPECT_EQ(range_of(0), (std::pair<std::size_t, std::size_t>{1, 2}));
    EXPECT_EQ(range_of(1), std::nullopt);  // the empty line shows no highlight
    EXPECT_EQ(range_of(2), (std::pair<std::size_t, std::size_t>{0, 6}));
    EXPECT_EQ(range_of(3), (std::pair<std::size_t, std::size_t>{0, 2}));
    EXPECT_EQ(editor.lines[0].runs[0].color, theme_color(15));
    EXPECT_EQ(editor.lines[0].runs[0].background, theme_color(14));
    // A selection that is not empty draws no caret on any line, not even at its moving end.
    for (const DrawnLine& line : editor.lines) EXPECT_FALSE(line.caret);
}

TEST(EditorLine, StaleLineStartTableShowsTheLineEmpty) {
    EditorLinesHost editor;
    // The table was taken of "ab\ncd" + a longer tail; the text is now "한\nx" with a selection over all.
    editor.table_override = std::vector<std::size_t>{0, 2, 9};
    // Both overrides are set before the change below, because the frame it causes is the one that
    // reads them.
    editor.length_override = 20;
    editor.host.change([](RootView& view) {
        open_text(view, "한\nx");
        // Five bytes is the whole text, so a line that used the stale bounds without checking them
        // would have something to highlight.
        select(view, 0, 5);
    });
    ASSERT_EQ(editor.lines.size(), 3u);
    // A line whose bounds do not fit is drawn like an empty one, as a single space.
    EXPECT_EQ(editor.lines[0].text, " ");  // [0, 1): inside "한"
    EXPECT_TRUE(editor.lines[0].runs.empty());
    EXPECT_EQ(editor.lines[1].text, " ");  // [2, 8): past the text
    EXPECT_EQ(editor.lines[2].text, " ");  // [9, 20)
    EXPECT_TRUE(editor.lines[2].runs.empty());
}

TEST(EditorLine, PressPlacesTheCaretAndTakesTheFocus) {
    EditorLinesHost editor;
    editor.host.change([](RootView& view) {
        open_text(view, "한글 text\nsecond");
        select(view, 0, 0);
        // An unfinished composition over the first letter; the press has to drop it as well as
        // move the caret.
        view.open_file->buffer.marked_range = vantorel_core::ByteRange{0, 3};
        view.input_focused = true;
        view.editor_focused = false;
    });
    // Column 3 is the boundary between the two Korean letters, which take three bytes each.
    editor.host.window().mouse_down(editor.point_at(0, 3));
    const auto& buffer = editor.host.view().open_file->buffer;
    EXPECT_EQ(buffer.selection_start, 3u);
    EXPECT_EQ(buffer.selection_end, 3u);
    EXPECT_FALSE(buffer.marked_range);
    EXPECT_TRUE(editor.host.view().editor_focused);
    EXPECT_FALSE(editor.host.view().input_focused);

    // Past the end of the line: the line's end.
    ui::ElementInfo second = editor.host.window().element({ui::ElementId("line", 1)});
    editor.host.window().mouse_down({second.bounds.right() - 2, second.bounds.center().y});
    // The second line starts at byte 12 and "second" has six letters, so its end is 18, which is
    // also the end of the text.
    EXPECT_EQ(editor.host.view().open_file->buffer.selection_start, 18u);
    EXPECT_EQ(editor.host.view().open_file->buffer.selection_end, 18u);
}

// The read-only press still takes the focus from the input, while the selection 1 to 4 must
// survive both the press and the drag after it.
TEST(EditorLine, PressInAReadOnlyFileOnlyMovesTheFocus) {
    EditorLinesHost editor;
    editor.host.change([](RootView& view) {
        open_text(view, "abcdef", vantorel_core::DocAccess::ReadOnly);
        select(view, 1, 4);
        view.input_focused = true;
        view.editor_focused = false;
    });
    const std::uint64_t notifies = editor.host.ui_window().notify_count();
    editor.host.window().mouse_down(editor.point_at(0, 5));
    const auto& buffer = editor.host.view().open_file->buffer;
    EXPECT_EQ(buffer.selection_start, 1u);
    EXPECT_EQ(buffer.selection_end, 4u);
    EXPECT_TRUE(editor.host.view().editor_focused);
    EXPECT_FALSE(editor.host.view().input_focused);
    // The selection did not move, but the focus did, and that alone has to bring a redraw.
    EXPECT_GT(editor.host.ui_window().notify_count(), notifies);

    // Dragging changes nothing either.
    editor.host.window().mouse_move(editor.point_at(0, 2), ui::PressedButtons{.left = true});
    EXPECT_EQ(editor.host.view().open_file->buffer.selection_start, 1u);
    EXPECT_EQ(editor.host.view().open_file->buffer.selection_end, 4u);
}

// The anchor is the end the cursor is not on. With 4 to 8 and the cursor at the start, the anchor
// is 8, so a press at 10 gives 8 to 10 with the cursor now at the end. Start never exceeds end; a
// crossing flips cursor_at_start instead.
TEST(EditorLine, ShiftPressExtendsFromTheFixedEnd) {
    struct Case {
        const char* name;
        std::size_t start, end;
        bool cursor_at_start;
        std::size_t press;
        std::size_t expected_start, expected_end;
        bool expected_cursor_at_start;
    };
    const std::vector<Case> cases = {
        {"before the anchor", 10, 10, false, 4, 4, 10, true},
        {"after the anchor", 4, 4, false, 10, 4, 10, false},
        {"caret at the start, press after the end", 4, 8, true, 10, 8, 10, false},
        {"caret at the end, press before the start", 4, 8, false, 2, 2, 4, true},
    };
    EditorLinesHost editor;
    for (const Case& c : cases) {
        editor.host.change([&](RootView& view) {
            // One line of single-byte characters, so that a column and a byte offset are the same
            // number.
            open_text(view, "0123456789abcdef");
            select(view, c.start, c.end, c.cursor_at_start);
        });
        editor.host.window().mouse_down(editor.point_at(0, c.press), ui::MouseButton::Left, {.shift = true});
        const auto& buffer = editor.host.view().open_file->buffer;
        EXPECT_EQ(buffer.selection_start, c.expected_start) << c.name;
        EXPECT_EQ(buffer.selection_end, c.expected_end) << c.name;
        EXPECT_EQ(buffer.cursor_at_start, c.expected_cursor_at_start) << c.name;
    }
}

TEST(EditorLine, DragMovesTheCaretEndAndRedrawsOnlyOnChange) {
    EditorLinesHost editor;
    editor.host.change([](RootView& view) {
        open_text(view, "first line\nsecond line\nthird");
        select(view, 0, 0);
    });
    ui::TestWindow& window = editor.host.window();
    const ui::PressedButtons left{.left = true};
    // This press sets the anchor at 6, and the moves that follow are measured from it.
    window.mouse_down(editor.point_at(0, 6));
    window.mouse_move(editor.point_at(1, 3), left);
    {
        const auto& buffer = editor.host.view().open_file->buffer;
        EXPECT_EQ(buffer.selection_start, 6u);
        // The second line starts at byte 11, after ten letters and a "\n", so its column 3 is
        // offset 14.
        EXPECT_EQ(buffer.selection_end, 14u);
        EXPECT_FALSE(buffer.cursor_at_start);
    }
    // The same offset again: no redraw.
    std::uint64_t notifies = editor.host.ui_window().notify_count();
    window.mouse_move(editor.point_at(1, 3), left);
    EXPECT_EQ(editor.host.ui_window().notify_count(), notifies);

    // Back before the anchor: the selection turns around.
    window.mouse_move(editor.point_at(0, 2), left);
    {
        const auto& buffer = editor.host.view().open_file->buffer;
        // The anchor stays at 6 while the pointer is at 2, so the range becomes 2 to 6 and the
        // cursor changes to the start.
        EXPECT_EQ(buffer.selection_start, 2u);
        EXPECT_EQ(buffer.selection_end, 6u);
        EXPECT_TRUE(buffer.cursor_at_start);
    }
    // A move without the left button held changes nothing.
    notifies = editor.host.ui_window().notify_count();
    // The point is over the third line, far from the cursor, so a move that was wrongly taken as a
    // drag would change the selection.
    window.mouse_move(editor.point_at(2, 4), {});
    EXPECT_EQ(editor.host.view().open_file->buffer.selection_start, 2u);
    EXPECT_EQ(editor.host.ui_window().notify_count(), notifies);

    // Below the last line there is no line to take the move.
    ui::ElementInfo last = window.element({ui::ElementId("line", 2)});
    // The button is still held, but the point is 40 pixels under the last line, so the selection
    // keeps its last value instead of running to the end of the text.
    window.mouse_move({last.bounds.center().x, last.bounds.bottom() + 40}, left);
    EXPECT_EQ(editor.host.view().open_file->buffer.selection_start, 2u);
    EXPECT_EQ(editor.host.view().open_file->buffer.selection_end, 6u);
}

}  // namespace
