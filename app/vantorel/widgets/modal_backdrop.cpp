/*
 * Builds the frame around a dialog from theme colours looked up on each call, so a dialog rebuilt
 * after a theme change takes the new ones.
 */
#include "widgets/modal_backdrop.hpp"

#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

ui::Div dialog_title() {
    return ui::div()
        .text_size(ui::rems(0.875f))
        .font_weight(ui::FontWeight::Semibold)
        .text_color(theme_color(slot::text));
}

ui::Div modal_backdrop(ui::Div body) {
    // Only the width is set, so the panel's height follows its body.
    ui::Div panel = ui::div()
                        .flex()
                        .flex_col()
                        .w(ui::px(kModalPanelWidthPx))
                        .bg(theme_color(slot::surface))
                        .rounded(ui::rems(0.375f))
                        .child(std::move(body));
    // Without occlude() the pointer would reach the elements this layer covers; the flex centring
    // calls place the panel.
    return ui::div()
        .absolute()
        .inset({ui::px(0), ui::px(0), ui::px(0), ui::px(0)})
        .w(ui::relative(1))
        .h(ui::relative(1))
        .flex()
        .items_center()
        .justify_center()
        .bg(theme_color(slot::scrim))
        .occlude()
        .child(std::move(panel));
}

}  // namespace vantorel::dialogs
