/*
 * Draws the terminal panel from the root view: a tab strip, and under it the session's screen with
 * one element per row. While a session exists, a render refreshes the row cache kept in the view,
 * works out which rows are selected or match the search, and builds the row elements from that
 * cache. Mouse listeners pass the event to the terminal handlers, which hold the selection and
 * scrolling logic. Size flows the other way: after layout an overlay measures the output area and
 * resizes the session, and a changed size asks for one more frame.
 */
#include "panes/terminal_panel.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "handlers/terminal_panel.hpp"
#include "panes/terminal_commands.hpp"
#include "platform/ui/text_metrics.hpp"
#include "platform/ui/window.hpp"
#include "sidebar/search_bar.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::panes {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

namespace {

// In px. It sets both the height of a drawn row and the row count asked of the session, so the two
// agree: 227 px under the top padding give floor(227 / 16) = 14 rows.
constexpr float kRowHeight = 16.0f;
// Used for the drawn text and, times the rem size, for measuring a cell. With a rem of 16 px that
// is 12 px text; if the two uses differed, runs would drift off their columns.
constexpr float kTerminalTextSize = 0.75f;  // rem
constexpr float kPaddingX = 0.75f;          // rem, of the output area
constexpr float kPaddingY = 0.25f;          // rem

// Worked out once per render and shared by the rows, so the query is trimmed and lower-cased a
// single time.
struct RowMarks {
    std::optional<std::pair<std::size_t, std::size_t>> selected;  // first and last selected row
    std::string query;                                            // lower-cased; empty: no search
};

// The strip's 30 px come out of the panel's fixed height, so a taller strip leaves the output area
// less room and can cost the session a row.
ui::Div render_tab_strip(shell::RootView& view, handlers::RootContext& cx) {
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.25f))
        .flex_none()
        .h(ui::px(30))
        .padding_x(ui::rems(0.5f))
        .border_widths({0, 0, 0, 1})
        .border_color(theme_color(slot::divider))
        .children(sidebar::render_terminal_tabs(view, cx))
        .child(ui::div()
                   .id("term-add")
                   .padding_x(ui::rems(0.5f))
                   .padding_y(ui::rems(0.25f))
                   .rounded(ui::rems(0.375f))
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_faint))
                   .hover({.background = theme_color(slot::hover),
                           .text_color = theme_color(slot::text_secondary)})
                   .child(ui::text("＋"))
                   .on_click(handlers::listener<ui::ClickEvent>(
                       cx, handlers::Redraw::Yes,
                       [](shell::RootView& v, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                           handlers::add_terminal_tab(v);
                       })));
}

// The screen's rows as runs, read again from the session only when its screen changed since the last read.
const std::vector<std::vector<sidebar::TerminalRun>>& screen_rows(shell::RootView& view) {
    // Needs a session: the pointer is used unchecked, and render_output calls this inside its own
    // check. The counter is read before the snapshot, so if the screen changed between the two,
    // the older count would be stored and the next render would read the screen again instead of
    // missing the change.
    const std::uint64_t changes = view.terminal->screen_changes();
    if (changes != view.terminal_rows_changes) {
        const terminal::TerminalSnapshot screen = view.terminal->screen_snapshot();
        view.terminal_rows.clear();
        for (std::size_t r = 0; r < screen.rows; ++r) view.terminal_rows.push_back(terminal_row_runs(screen, r));
        view.terminal_rows_changes = changes;
    }
    // A reference into the view's cache, not a copy; it holds until the cache is next refilled.
    return view.terminal_rows;
}

ui::Div render_row(const std::vector<sidebar::TerminalRun>& runs, std::size_t row, float cell_width,
                   const RowMarks& marks, handlers::RootContext& cx) {
    // Both ends are included: a drag from row 7 up to row 4 arrives as (4, 7) and marks rows 4, 5,
    // 6 and 7.
    const bool selected = marks.selected && row >= marks.selected->first && row <= marks.selected->second;
    bool hit = false;
    if (!selected && !marks.query.empty()) {
        // The runs are joined before searching because a colour change splits a word: "err" in red
        // followed by "or" in white still matches "error". Each row is searched alone, so a word
        // that wraps onto the next row is not found.
        std::string joined;
        for (const auto& run : runs) joined += run.text;
        hit = vantorel_core::to_lower(joined).find(marks.query) != std::string::npos;
    }
    ui::Div element = ui::div()
                          .id({"term-line", row})
                          .flex()
                          .flex_row()
                          .flex_none()
                          .h(ui::px(kRowHeight))
                          .line_height(ui::px(kRowHeight))
                          .children(sidebar::render_terminal_rows(runs, cell_width));
    // The selection wins over a search hit on the same row.
    if (selected)
        element = std::move(element).bg(theme_color(slot::hover));
    else if (hit)
        element = std::move(element)
                      .bg(theme_color(slot::selected))
                      .border_widths({2, 0, 0, 0})
                      .border_color(theme_color(slot::accent));
    return std::move(element)
        .on_mouse_down(ui::MouseButton::Left,
                       handlers::listener<ui::MouseDownEvent>(
                           cx, handlers::Redraw::Yes,
                           [row](shell::RootView& v, const ui::MouseDownEvent&, ui::Window&, handlers::RootContext&) {
                               handlers::press_terminal_row(v, row);
                           }))
        .on_mouse_move(handlers::listener<ui::MouseMoveEvent>(
            cx, handlers::Redraw::No,
            [row](shell::RootView& v, const ui::MouseMoveEvent& event, ui::Window&, handlers::RootContext& rcx) {
                // The button test comes first, so plain hovering does not reach the drag handler.
                // With Redraw::No the frame is asked for by hand, and only when the handler
                // reports a change; otherwise each pointer move would redraw the window.
                if (event.pressed.left && handlers::drag_terminal_row(v, row)) rcx.notify();
            }));
}

// An empty leaf over the output area that, once the frame is laid out, gives the session the rows and columns
// the area shows: what fits from the first row's start to the area's far edges (the rows may run into the
// padding on the right and at the bottom; only the area's edges clip them).
ui::Div fit_to_output_area(handlers::RootContext& cx, float cell_width, float padding_left, float padding_top) {
    // The callback runs after this render's context is gone, so it reaches the view through a weak
    // handle. The overlay lets the pointer through, or it would take the clicks meant for the
    // rows.
    return ui::canvas(
               [view = cx.weak_entity(), cell_width, padding_left, padding_top](ui::Bounds bounds, ui::Window&) {
                   // The far paddings are not subtracted. With cells 7.2 px wide, 500 px give 69
                   // columns, while 700 px would give 97 and are held to 80. An area smaller than
                   // its padding still gives one row and one column.
                   const TerminalGrid grid = terminal_grid_for(bounds.size.width - padding_left,
                                                               bounds.size.height - padding_top, cell_width, kRowHeight);
                   view.update([grid](shell::RootView& v, handlers::RootContext& vcx) {
                       // fit_terminal returns true only when the size differs, which ends the
                       // cycle: the frame asked for here measures the same grid and asks for no
                       // other.
                       if (fit_terminal(v, grid)) vcx.notify();
                   });
               },
               [](ui::Bounds, ui::PaintContext&) {})
        .absolute()
        .top(ui::px(0))
        .left(ui::px(0))
        .size_full()
        .pointer_through();
}

ui::Div render_output(shell::RootView& view, ui::Window& window, handlers::RootContext& cx) {
    // Decides the look alone, the border colour and the background; it does not route any keys.
    const bool keys_here = !view.input_focused;
    ui::Div output =
        ui::div()
            .id("term-output")
            .flex()
            .flex_col()
            .flex_1()
            .min_h(ui::px(0))
            .overflow_hidden()
            .relative_position()
            .padding_x(ui::rems(kPaddingX))
            .padding_y(ui::rems(kPaddingY))
            .text_size(ui::rems(kTerminalTextSize))
            .text_color(theme_color(slot::text_secondary))
            .font_family(ui::FontFamily::Mono)
            .whitespace_nowrap()
            .border_widths({2, 0, 0, 0})
            .border_color(theme_color(keys_here ? slot::accent_fg : slot::border))
            .when(keys_here, [](ui::Div d) { return std::move(d).bg(theme_color(slot::bg)); })
            .on_click(handlers::listener<ui::ClickEvent>(
                cx, handlers::Redraw::Yes,
                [](shell::RootView& v, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                    handlers::focus_terminal_output(v);
                }))
            .on_mouse_up(ui::MouseButton::Left,
                         handlers::listener<ui::MouseUpEvent>(cx, handlers::Redraw::No,
                                                              [](shell::RootView& v, const ui::MouseUpEvent&,
                                                                 ui::Window&, handlers::RootContext& rcx) {
                                                                  // Taken on the whole output area and not on a row,
                                                                  // so a drag can end over a different row from the
                                                                  // one it began on.
                                                                  if (handlers::release_terminal_output(v))
                                                                      rcx.notify();
                                                              }))
            .on_scroll_wheel(handlers::listener<ui::ScrollWheelEvent>(
                cx, handlers::Redraw::No,
                [](shell::RootView& v, const ui::ScrollWheelEvent& event, ui::Window&,
                   handlers::RootContext& rcx) {
                    if (handlers::scroll_terminal(v, event))
                        rcx.notify();
                }));
    // Without a session there are no rows and nothing to fit, yet the search bar below can still
    // be shown.
    if (view.terminal) {
        const std::vector<std::vector<sidebar::TerminalRun>>& screen = screen_rows(view);
        RowMarks marks;
        if (view.terminal_selection)
            marks.selected = std::minmax(view.terminal_selection->anchor, view.terminal_selection->focus);
        // A query of blanks alone is empty once trimmed, so it marks no rows instead of every row
        // with a space in it.
        if (view.search_open && view.search_in_terminal)
            marks.query = vantorel_core::to_lower(vantorel_core::trim(view.search_query));
        // Each run is as wide as its cells, so every cell starts at its column whatever the faces that draw
        // its characters.
        const float cell_width = ui::monospace_advance(kTerminalTextSize * window.rem_size());
        // The paddings are turned into px with the same rem size as the text: at 16 px per rem
        // they are 12 px on the left and 4 px at the top.
        output = std::move(output).child(fit_to_output_area(cx, cell_width, kPaddingX * window.rem_size(),
                                                            kPaddingY * window.rem_size()));
        std::vector<ui::Element> rows;
        rows.reserve(screen.size());
        for (std::size_t r = 0; r < screen.size(); ++r)
            rows.push_back(render_row(screen[r], r, cell_width, marks, cx));
        output = std::move(output).children(std::move(rows));
    }
    if (view.search_open && view.search_in_terminal)
        output = std::move(output).child(sidebar::render_search_bar(view, window, cx));
    return output;
}

}  // namespace

// One pass from left to right, in which a cell starts a run, extends the last one or is taken
// together with its second half. The cells "l", "s" and a wide character, all in one colour, give
// two runs: "ls", then the wide character marked as such.
std::vector<sidebar::TerminalRun> terminal_row_runs(const terminal::TerminalSnapshot& screen, std::size_t row) {
    std::vector<sidebar::TerminalRun> runs;
    const std::size_t begin = row * screen.cols;
    // Bounded by the cells that exist: a row past the end of the snapshot makes `end` no greater
    // than `begin`, and the result is empty.
    const std::size_t end = std::min(begin + screen.cols, screen.cells.size());
    // Whether the last run is plain ASCII, one character per cell, which the monospace face draws on the
    // grid as one text.
    bool last_is_ascii = false;
    for (std::size_t i = begin; i < end; ++i) {
        const terminal::TerminalCell& cell = screen.cells[i];
        if (cell.wide_continuation) {
            // A second half whose first half was written over shows as a blank cell; the second half of a
            // whole wide character is part of its first half's run.
            runs.push_back({cell.fg, " "});
            last_is_ascii = false;
            continue;
        }
        // The look-ahead stops at the row's end, so the first cell of the next row is not taken
        // for a second half. Stepping over the second half here is what leaves the branch above
        // with orphaned halves only.
        if (i + 1 < end && screen.cells[i + 1].wide_continuation) {
            // A wide character, with its marks, in the box of both its cells.
            runs.push_back({cell.fg, cell.text, true});
            last_is_ascii = false;
            ++i;
            continue;
        }
        const bool ascii = sidebar::is_ascii_run(cell.text);
        // last_is_ascii is true only after a run was pushed, so runs.back() exists. It must be
        // tested before the colour for that reason, and it keeps text from being added to a blank
        // or a wide character's run.
        if (ascii && last_is_ascii && runs.back().color == cell.fg) {
            runs.back().text += cell.text;
            continue;
        }
        runs.push_back({cell.fg, cell.text});
        last_is_ascii = ascii;
    }
    return runs;
}

// The height is fixed and does not shrink with the window; the output area takes what the tab
// strip leaves.
ui::Div render_terminal_panel(shell::RootView& view, ui::Window& window, handlers::RootContext& cx) {
    return ui::div()
        .flex()
        .flex_col()
        .flex_none()
        .h(ui::px(kTerminalPanelHeight))
        .bg(theme_color(slot::panel))
        .border_widths({0, 0, 1, 0})
        .border_color(theme_color(slot::divider))
        .child(render_tab_strip(view, cx))
        .child(render_output(view, window, cx));
}

}  // namespace vantorel::panes
