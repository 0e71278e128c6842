#include "widgets/quick_open_layer.hpp"

#include <utility>

#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

namespace {
// The room the panel keeps from the window's sides in a window narrower than the panel.
constexpr float kPanelMarginPx = 16;
}  // namespace

ui::Div quick_open_search_row(ui::Div text_input, std::string text, bool is_query) {
    return ui::div()
        .relative_position()
        .padding_y(ui::rems(0.5f))
        .padding_x(ui::rems(0.75f))
        .border_widths({.bottom = 1})
        .border_color(theme_color(slot::divider))
        .text_size(ui::rems(0.875f))
        .child(std::move(text_input))
        .child(ui::div().text_color(theme_color(is_query ? slot::text : slot::text_faint)).child(ui::text(std::move(text))));
}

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
                  return std::move(d).bg(theme_color(slot::selected)).border_color(theme_color(slot::accent));
              })
        .hover({.background = theme_color(slot::hover)});
}

ui::Div quick_open_layer(float panel_width_px, ui::Div search_row, ui::Div list) {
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
