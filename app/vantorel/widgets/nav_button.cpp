#include "widgets/nav_button.hpp"

#include "handlers/set_nav_mode.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

ui::Div nav_button(const handlers::RootContext& cx, shell::NavMode current, shell::NavMode own,
                   std::string id_name, std::string label) {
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
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, handlers::Redraw::Yes,
            [own](shell::RootView& view, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                handlers::set_nav_mode(view, own);
            }));
}

}  // namespace vantorel::dialogs
