// The toast: a pill 40 px above the bottom edge, centred, above every other layer. It takes no input.

#include "frame/frame_steps.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;

Layer render_toast(const shell::RootView& view) {
    if (view.toast_frames == 0) return std::nullopt;
    return ui::div()
        .absolute()
        .inset({.left = ui::px(0), .right = ui::px(0), .bottom = ui::px(40)})
        .flex()
        .flex_row()
        .justify_center()
        .child(ui::div()
                   .padding_x(ui::rems(0.75f))
                   .padding_y(ui::rems(0.25f))
                   .rounded_full()
                   .bg(theme_color(slot::panel))
                   .border(1, theme_color(slot::border))
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text))
                   .child(ui::text(view.toast)));
}

}  // namespace vantorel::frame
