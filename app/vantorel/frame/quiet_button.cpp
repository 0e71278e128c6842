// The quiet button the frame's dialogs use to decline, put off or close.

#include "frame/frame_steps.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;

ui::Div quiet_button(const char* id) {
    return ui::div()
        .id(id)
        .padding_x(ui::rems(0.75f))
        .padding_y(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .text_color(theme_color(slot::text_faint))
        .cursor(ui::Cursor::PointingHand)
        .hover({.background = theme_color(slot::hover), .text_color = theme_color(slot::text_secondary)});
}

}  // namespace vantorel::frame
