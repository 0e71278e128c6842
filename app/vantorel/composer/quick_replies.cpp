/*
 * Turns the numbered choices that the view gives for the active pane into a wrapping row of
 * clickable chips. Each chip shows its number and title, and a click hands the number, still as
 * text, to handlers::send_quick_reply. The row keeps no state: it is built anew from the view on
 * each call.
 */
#include "composer/quick_replies.hpp"

#include <string>

#include "handlers/composer_handlers.hpp"
#include "listeners/listener_frame.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::composer {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

std::optional<ui::Div> render_quick_replies(const shell::RootView& view, const ui::Context<shell::RootView>& cx) {
    const std::vector<conversation::NumberedChoice> choices = view.composer_list_rows();
    if (choices.empty())
        return std::nullopt;
    ui::Div row = ui::div()
                      .flex()
                      .flex_row()
                      .flex_wrap()
                      .items_center()
                      .gap(ui::rems(0.25f))
                      .padding(ui::Sides<ui::Length>{ui::px(0), ui::px(0), ui::px(0), ui::rems(0.25f)});
    for (const conversation::NumberedChoice& choice : choices) {
        // One or two digits: the number always fits the id's integer.
        const std::uint64_t number = std::stoull(choice.number);
        // The element id pairs "qr" with the number, so choice 2 is ("qr", 2) and the chips are
        // told apart by what they send.
        row = std::move(row).child(
            ui::div()
                .id({"qr", number})
                .padding_x(ui::rems(0.5f))
                .padding_y(ui::rems(0.25f))
                .rounded(ui::rems(0.375f))
                .text_size(ui::rems(0.75f))
                .bg(theme_color(slot::selected))
                .border(1.0f, theme_color(slot::border))
                .text_color(theme_color(slot::text_secondary))
                .cursor(ui::Cursor::PointingHand)
                .hover({.background = theme_color(slot::hover), .text_color = theme_color(slot::text)})
                .child(ui::outside_text(choice.number + ". " + choice.title))
                .on_click(handlers::listener<ui::ClickEvent>(
                    cx, handlers::Redraw::No,
                    [number = choice.number](shell::RootView& v, const ui::ClickEvent&, ui::Window&,
                                             handlers::RootContext& rcx) {
                        // The number was captured as a copy, because `choices` is gone by the time
                        // of a click. The listener itself asks for no redraw, so the view is
                        // notified only when the handler returns true.
                        if (handlers::send_quick_reply(v, number))
                            rcx.notify();
                    })));
    }
    return row;
}

}  // namespace vantorel::composer
