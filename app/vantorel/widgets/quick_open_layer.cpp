/*
 * Builds the pieces of a quick-open overlay, which the caller puts together: quick_open_search_row
 * and a list of quick_open_row elements go into quick_open_layer. The search row decides between
 * query and placeholder by whether a selection was given, and leaves the drawing of a query to
 * query_text. Nothing is kept between calls, so text, selection and theme colours are those of the
 * current call.
 */
#include "widgets/quick_open_layer.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "widgets/caret.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

namespace {
// The room the panel keeps from the window's sides in a window narrower than the panel.
constexpr float kPanelMarginPx = 16;
}  // namespace

ui::Div query_text(std::string text, vantorel_core::ByteRange selection) {
    const std::size_t end = std::min(selection.end, text.size());
    const std::size_t start = std::min(selection.start, end);
    // An empty text always ends here too, since both offsets clamp to 0.
    if (start == end && end == text.size()) return ui::text(std::move(text));
    std::vector<ui::TextRun> runs;
    if (start < end) {
        ui::TextRun run;
        run.start = start;
        run.end = end;
        run.color = theme_color(slot::accent_text);
        run.background = theme_color(slot::accent);
        runs.push_back(run);
    }
    ui::StyledText shown(std::move(text), std::move(runs));
    // Taken before the styled text is moved into the box, because the caret overlay needs the
    // layout of that same text to find its place.
    ui::TextLayout layout = shown.layout();
    ui::Div box = ui::div().relative_position().child(ui::styled_text(std::move(shown)));
    if (start == end)
        box = std::move(box).child(caret_overlay(std::move(layout), start, theme_color(slot::accent)));
    return box;
}

ui::Div quick_open_search_row(ui::Div text_input, std::string text,
                              std::optional<vantorel_core::ByteRange> query_selection) {
    // A missing selection marks the text as a placeholder; an empty query that has a selection
    // still counts as a query.
    ui::Div shown =
        query_selection ? query_text(std::move(text), *query_selection) : ui::text(std::move(text));
    return ui::div()
        .relative_position()
        .padding_y(ui::rems(0.5f))
        .padding_x(ui::rems(0.75f))
        .border_widths({.bottom = 1})
        .border_color(theme_color(slot::divider))
        .text_size(ui::rems(0.875f))
        .child(std::move(text_input))
        .child(ui::div()
                   .text_color(theme_color(query_selection ? slot::text : slot::text_faint))
                   .child(std::move(shown)));
}

// The left border is there in both states and only changes colour, so a row's text does not shift
// sideways when the selection moves.
ui::Div quick_open_row(ui::ElementId id, bool selected) {
    return ui::div()
        .id(std::move(id))
        .flex()
        .flex_row()
        .gap(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(0.5f))
        .rounded(ui::rems(0.375f))
        .border_widths({.left = 2})
        .border_color(theme_color(slot::panel))
        .text_size(ui::rems(0.75f))
        .cursor(ui::Cursor::PointingHand)
        .when(selected,
              [](ui::Div d) {
                  // Set after the defaults above, so the accent replaces the panel colour on the
                  // edge.
                  return std::move(d).bg(theme_color(slot::selected)).border_color(theme_color(slot::accent));
              })
        .hover({.background = theme_color(slot::hover)});
}

ui::Div quick_open_layer(float panel_width_px, ui::Div search_row, ui::Div list) {
    // The width limit is relative to the space inside the layer's side padding: a 600 px panel in
    // a 500 px window shrinks to 500 - 2 * 16 = 468 px.
    ui::Div panel = ui::div()
                        .mt(ui::px(120))
                        .w(ui::px(panel_width_px))
                        .max_w(ui::relative(1))
                        .bg(theme_color(slot::panel))
                        .border(1, theme_color(slot::border))
                        .rounded(ui::rems(0.5f))
                        .flex()
                        .flex_col()
                        .child(std::move(search_row))
                        .child(std::move(list));
    return ui::div()
        .absolute()
        .top(ui::px(0))
        .left(ui::px(0))
        .w(ui::relative(1))
        .h(ui::relative(1))
        .bg(theme_color(slot::scrim))
        .pointer_through()  // clicks beside the rows reach the window's controls beneath
        .padding_x(ui::px(kPanelMarginPx))
        .flex()
        .flex_col()
        .items_center()
        .child(std::move(panel));
}

}  // namespace vantorel::dialogs
