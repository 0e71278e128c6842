/*
 * Draws one row of fixed height that ends in a button for the tab's rulebook file. Whether the
 * file exists is found out first; that one result picks the button's text and also travels in the
 * click listener to the handler, so a click asks for what the button offered when it was drawn.
 */
#include "planner/rulebook_bar.hpp"


#include "listeners/listener_frame.hpp"
#include "handlers/workspace_handlers.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/label_style.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::planner {

namespace slot = frame::slot;

using namespace platform::ui;
using frame::theme_color;

Div rulebook_bar(const shell::RootView& view, vantorel_core::WorkspaceTab tab, const std::filesystem::path& folder,
                 Context<shell::RootView>& cx) {
    // Kept in a variable because the label and the listener both need it, and two separate checks
    // could disagree if the file appeared between them.
    const bool exists = handlers::rulebook_exists(folder, tab);

    // The fixed height together with `flex_none` keeps the row from giving up room when the tab's
    // body is tall.
    return div()
        .flex()
        .items_center()
        .gap(rems(0.5f))
        .flex_none()
        .h(px(26))
        .padding_x(rems(0.75f))
        .bg(theme_color(slot::panel))
        .border_widths({.bottom = 1})
        .border_color(theme_color(slot::divider))
        .text_size(rems(0.75f))
        .child(div().flex_none().text_color(theme_color(slot::text_faint)).child(text("⚙︎")))
        .child(div()
                   .flex_none()
                   .whitespace_nowrap()
                   .text_color(theme_color(slot::text_muted))
                   .child(text(shell::window_text(view, "ws.rulebook.rules"))))
        .child(truncate(div()).text_color(theme_color(slot::text_faint)).child(text(handlers::rulebook_shown_path(tab))))
        .child(div()
                   .id("ws-rulebook-action")
                   .flex_none()
                   .whitespace_nowrap()
                   .ml(rems(0.25f))
                   .padding_x(rems(0.5f))
                   .rounded(rems(0.375f))
                   .text_color(theme_color(slot::accent))
                   .cursor(Cursor::PointingHand)
                   .hover(StyleRefinement{.background = theme_color(slot::hover)})
                   .on_click(handlers::listener<ClickEvent>(
                       cx, handlers::Redraw::Yes,
                       [exists, folder, tab](shell::RootView& v, const ClickEvent&, Window&,
                                             handlers::RootContext& rcx) {
                           // `folder` and `tab` were copied into the listener, because the click
                           // comes after this call has returned and the folder reference may be
                           // gone.
                           handlers::open_or_create_rulebook(v, exists, folder, tab, rcx);
                       }))
                   .child(text(shell::window_text(view, exists ? "ws.rulebook.edit" : "ws.rulebook.create"))));
}

}  // namespace vantorel::planner
