// The workspace views dialog: the folder it works on, its four view rows and the close link.

#include "dialogs/workspace_views.hpp"
#include "frame/frame_steps.hpp"
#include "handlers/dialog_rows.hpp"
#include "handlers/frame_handlers.hpp"
#include "platform/ui/label_style.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/text/diff.hpp"
#include "widgets/modal_backdrop.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;

// Holds nothing between frames: while views_dialog_open is set, the folder is asked for again each
// time, so the header and the rows below work from the same answer.
Layer render_views_dialog(shell::RootView& view, handlers::RootContext& cx) {
    if (!view.views_dialog_open) return std::nullopt;
    const std::optional<std::string> folder = handlers::views_dialog_folder(view);
    // Only the last part of the path is shown: a folder /home/me/notes reads "notes/.vantorel/" in
    // the header. Without a folder the name is empty and just "/.vantorel/" remains after the
    // icon.
    const std::string name = folder ? vantorel_core::path_basename(*folder) : std::string();

    ui::Div header =
        ui::div()
            .flex()
            .flex_col()
            .gap(ui::rems(0.25f))
            .padding({.left = ui::px(0), .right = ui::px(0), .top = ui::px(0), .bottom = ui::rems(0.5f)})
            .child(dialogs::dialog_title().child(ui::text(shell::window_text(view, "ws.views.title"))))
            .child(ui::div()
                       .text_size(ui::rems(0.75f))
                       .text_color(theme_color(slot::text_muted))
                       .child(ui::text(shell::window_text(view, "ws.views.notice"))))
            .child(ui::truncate(ui::div())
                       .text_size(ui::rems(0.75f))
                       .text_color(theme_color(slot::text_faint))
                       .child(ui::outside_text("📂 " + name + "/.vantorel/")));
    ui::Div card = ui::div().flex().flex_col().gap(ui::rems(0.25f)).p(ui::rems(0.75f)).child(std::move(header));
    // The rows receive the optional folder itself and not the shortened name, so the case without
    // a folder is theirs to handle. Each row is moved out of the returned list, which lives until
    // the loop ends, and the card is assigned back because child consumes it.
    for (ui::Element& row : dialogs::render_workspace_views_rows(folder, view, cx)) card = std::move(card).child(std::move(row));
    // Added after the loop so that the link stands below the last row.
    card = std::move(card).child(
        ui::div()
            .id("ws-views-close")
            .padding({.left = ui::px(0), .right = ui::px(0), .top = ui::rems(0.25f), .bottom = ui::px(0)})
            .text_size(ui::rems(0.75f))
            .text_color(theme_color(slot::text_faint))
            .cursor(ui::Cursor::PointingHand)
            .hover({.text_color = theme_color(slot::text_secondary)})
            .on_click(handlers::listener<ui::ClickEvent>(
                cx, handlers::Redraw::Yes,
                [](shell::RootView& v, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                    // Needs nothing from this frame, so the handler captures nothing; the guard at
                    // the top then decides whether the next frame has a dialog.
                    handlers::close_views_dialog(v);
                }))
            .child(ui::text(shell::window_text(view, "common.close"))));
    return dialogs::modal_backdrop(std::move(card));
}

}  // namespace vantorel::frame
