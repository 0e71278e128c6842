/*
 * Builds a rail button whose look is worked out from the two modes on every call, so it keeps no
 * highlight state of its own.
 */
#include "widgets/nav_button.hpp"

#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

ui::Div nav_button(shell::NavMode current, shell::NavMode own, std::string id_name, std::string label,
                   handlers::FrameCallback<ui::ClickEvent> on_click) {
    // The two when() calls below test opposite conditions, so exactly one of them sets the text
    // colour and only the active button has a fill at rest.
    const bool active = current == own;
    return ui::div()
        .id(std::move(id_name))
        .padding_x(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .when(active,
              [](ui::Div d) {
                  return std::move(d).bg(theme_color(slot::selected)).text_color(theme_color(slot::text));
              })
        .when(!active, [](ui::Div d) { return std::move(d).text_color(theme_color(slot::text_muted)); })
        .hover({.background = theme_color(slot::hover)})
        .child(ui::text(std::move(label)))
        .on_click(std::move(on_click));
}

}  // namespace vantorel::dialogs
