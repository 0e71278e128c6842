// The toast: a pill in the status bar's row, centred, above every other layer. It takes no input, and it
// covers none: the composer's field and the panes' controls lie above that row at every window size.

#include "frame/frame_steps.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "platform/ui/label_style.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;

namespace {
// The room the toast keeps from the window's sides.
constexpr float kToastMarginPx = 12;
// The share of the row a long toast takes at most, so that the status bar's ends (the first figures, the
// terminal button) stay in view beside it.
constexpr float kToastWidthShare = 0.6f;
}  // namespace

Layer render_toast(const shell::RootView& view) {
    if (view.toast_frames == 0) return std::nullopt;
    return ui::div()
        .absolute()
        .inset({.left = ui::px(kToastMarginPx), .right = ui::px(kToastMarginPx), .bottom = ui::px(0)})
        .h(ui::px(kStatusBarHeightPx))
        .flex()
        .flex_row()
        .items_center()
        .justify_center()
        .child(ui::truncate(ui::div())
                   .max_w(ui::relative(kToastWidthShare))
                   .padding_x(ui::rems(0.75f))
                   .padding_y(ui::rems(0.125f))
                   .rounded_full()
                   .bg(theme_color(slot::panel))
                   .border(1, theme_color(slot::border))
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text))
                   .child(ui::outside_text(view.toast)));
}

}  // namespace vantorel::frame
