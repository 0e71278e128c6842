/*
 * Builds an overlay button whose visibility is driven by the hover state of the block around it,
 * with no state kept here.
 */
#include "widgets/copy_button.hpp"

#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

// The block must carry exactly the name given as `group`, or the button stays at opacity 0. Being
// placed absolutely, it takes no room in the flow, so revealing it does not move the block's text.
ui::Div copy_button(const char* id_name, std::uint64_t id_number, std::string group,
                    handlers::FrameCallback<ui::ClickEvent> on_click) {
    return ui::div()
        .id(ui::ElementId(id_name, id_number))
        .absolute()
        .top(ui::px(0))
        .right(ui::px(0))
        .padding_x(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .bg(theme_color(slot::selected))
        .text_size(ui::rems(0.75f))
        .text_color(theme_color(slot::text_faint))
        // Still laid out and clickable while invisible: the block's hover reveals it.
        .opacity(0)
        .group_hover(std::move(group), {.opacity = 1.0f})
        .hover({.background = theme_color(slot::hover), .text_color = theme_color(slot::text_secondary)})
        .child(ui::text("📋"))
        .on_click(std::move(on_click));
}

}  // namespace vantorel::dialogs
