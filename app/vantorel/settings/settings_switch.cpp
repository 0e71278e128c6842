/*
 * Builds the small parts the settings tabs share, each as a fresh element tree. Nothing is
 * remembered between frames: the caller passes the switch's state in, and its listener must change
 * that state for the knob to move. The row makes its label with the text helper and takes its
 * control ready-made.
 */
#include "settings/settings_switch.hpp"

#include <string>
#include <utility>

#include "platform/ui/label_style.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::settings {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

ui::Div settings_switch(ui::ElementId id, bool on, ui::Color on_color,
                        handlers::FrameCallback<ui::ClickEvent> on_click) {
    // At a 16 px rem the padding is 4 px a side, so the 22 px height leaves 22 - 8 = 14 px, just
    // the knob, which has 38 - 8 - 14 = 16 px to travel.
    return ui::div()
        .id(std::move(id))
        .flex()
        .flex_row()
        .items_center()
        .when(on, [](ui::Div d) { return std::move(d).justify_end(); })
        .flex_none()
        .w(ui::px(38))
        .h(ui::px(22))
        .rounded_full()
        .p(ui::rems(0.25f))
        .bg(on ? on_color : theme_color(slot::selected))
        .hover({.opacity = 0.85f})
        .on_click(std::move(on_click))
        .child(ui::div()
                   .id("knob")
                   .w(ui::px(14))
                   .h(ui::px(14))
                   .flex_none()
                   .rounded_full()
                   .bg(theme_color(on ? slot::bg : slot::text_muted)));
}

ui::Div settings_row(std::string_view label, ui::Element control, RowGivesWay gives_way) {
    ui::Div text = settings_text(label, 0.875f, slot::text_secondary);
    const bool label_gives_way = gives_way == RowGivesWay::Label;
    // The side that keeps its width is flex_none; a minimum width of 0 lets a yielding control
    // shrink below its content.
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .justify_between()
        .gap(ui::rems(0.5f))
        .child(label_gives_way ? ui::truncate(std::move(text)) : std::move(text).flex_none())
        .child(label_gives_way ? ui::div().flex_none().child(std::move(control))
                               : ui::div().flex().justify_end().flex_shrink(1).min_w(ui::px(0)).child(std::move(control)));
}

ui::Div settings_text(std::string_view text, float size_rem, std::size_t color) {
    return ui::div().text_size(ui::rems(size_rem)).text_color(theme_color(color)).child(ui::text(std::string(text)));
}

}  // namespace vantorel::settings
