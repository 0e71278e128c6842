#include "widgets/copy_button.hpp"

#include "handlers/copy_with_toast.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

ui::Div copy_button(const handlers::RootContext& cx, const char* id_name, std::uint64_t id_number,
                    std::string group, std::string text) {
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
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, handlers::Redraw::Yes,
            [text = std::move(text)](shell::RootView& view, const ui::ClickEvent&, ui::Window& window,
                                     handlers::RootContext&) {
                handlers::copy_with_toast(view, window, text);
            }));
}

}  // namespace vantorel::dialogs
