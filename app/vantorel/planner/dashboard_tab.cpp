/*
 * Chooses what the dashboard tab shows by passing a row of gates: no project folder, no dashboard
 * file, a ready picture, then the record of figures. The first two give centred screens without a
 * header; the last two share a header with its actions. The picture and the record each sit behind
 * a mutex of their own, and the code takes these one after the other, never nested. Clicks go to
 * handlers outside the drawing code, and what they change is picked up when the tab is built
 * again.
 */
#include "planner/dashboard_tab.hpp"

#include <mutex>
#include <optional>
#include <string>

#include "listeners/listener_frame.hpp"
#include "handlers/workspace_handlers.hpp"
#include "planner/dashboard_cards.hpp"
#include "planner/scrolling_body.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::dashboard {

namespace slot = frame::slot;

namespace {

using namespace platform::ui;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;

// Layout, padding and the 420 px cap are added to the card here, so callers pass only its
// children. The zero minimum height lets the screen shrink below its content inside a flex column
// instead of pushing its parent taller.
Div centred_screen(Div card) {
    return div()
        .flex()
        .flex_col()
        .flex_1()
        .min_h(px(0))
        .items_center()
        .justify_center()
        .bg(theme_color(slot::bg))
        .child(
            std::move(card).flex().flex_col().items_center().gap(rems(0.75f)).p(rems(1.25f)).max_w(px(420)));
}

// The refresh and web-edit actions are missing here and on the set-up screen, because only
// dashboard_screen builds the header.
Div no_project_screen(const shell::RootView& view) {
    return centred_screen(div().child(div()
                                          .text_size(rems(0.875f))
                                          .text_color(theme_color(slot::text_muted))
                                          .child(text(shell::window_text(view, "dashboard.no_project")))));
}

// The button asks for the active pane's folder again when it is clicked, so it acts on the project
// active at that moment and not on the one this frame was drawn for; with no folder by then it
// passes an empty string. The handler's result is dropped: the screen gives way only when a later
// frame finds the dashboard file.
Div set_up_screen(const shell::RootView& view, Context<shell::RootView>& cx) {
    return centred_screen(
        div()
            .child(div()
                       .text_size(rems(0.875f))
                       .font_weight(FontWeight::Semibold)
                       .text_color(theme_color(slot::text))
                       .child(text(shell::window_text(view, "dashboard.init_title"))))
            // As wide as the card, so the text wraps inside its 420 px instead of widening it.
            .child(div()
                       .w_full()
                       .text_size(rems(0.75f))
                       .text_align(TextAlign::Center)
                       .text_color(theme_color(slot::text_muted))
                       .child(text(shell::window_text(view, "dashboard.init_body"))))
            .child(div()
                       .id("dash-init")
                       .padding_y(rems(0.25f))
                       .padding_x(rems(1))
                       .rounded(rems(0.375f))
                       .text_size(rems(0.875f))
                       .font_weight(FontWeight::Semibold)
                       .bg(theme_color(slot::accent))
                       .text_color(theme_color(slot::accent_text))
                       .cursor(Cursor::PointingHand)
                       .hover(StyleRefinement{.opacity = 0.85f})
                       .on_click(handlers::listener<ClickEvent>(
                           cx, Redraw::Yes,
                           [](shell::RootView& v, const ClickEvent&, Window&, RootContext&) {
                               (void)handlers::init_workspace_view(v, vantorel_core::WorkspaceTab::Dashboard,
                                                                   v.active_pane_root().value_or(std::string()));
                           }))
                       .child(text(shell::window_text(view, "dashboard.init_btn")))));
}

// Gives the look and the id only; the caller attaches the click handler, since the two actions
// differ in what they call and in whether they ask for a redraw.
Div header_action(const char* id, std::string_view label) {
    return div()
        .id(id)
        .text_size(rems(0.75f))
        .text_color(theme_color(slot::text_faint))
        .cursor(Cursor::PointingHand)
        .hover(StyleRefinement{.text_color = theme_color(slot::text_secondary)})
        .child(text(std::string(label)));
}

Div header(const shell::RootView& view, Context<shell::RootView>& cx) {
    return div()
        .flex()
        .items_center()
        .justify_end()
        .gap(rems(0.75f))
        .padding({.left = rems(1), .right = rems(1), .top = rems(0.5f), .bottom = px(0)})
        .flex_none()
        .child(header_action("dash-refresh", vantorel_core::i18n_lookup(view.language, "dash.refresh"))
                   .on_click(
                       handlers::listener<ClickEvent>(cx, Redraw::Yes,
                                                      [](shell::RootView& v, const ClickEvent&, Window&,
                                                         RootContext&) { handlers::refresh_dashboard(v); })))
        .child(header_action("dash-web", vantorel_core::i18n_lookup(view.language, "dash.web_edit"))
                   .on_click(handlers::listener<ClickEvent>(
                       cx, Redraw::No, [](shell::RootView&, const ClickEvent&, Window&, RootContext& rcx) {
                           // Gets the context alone and leaves the view untouched, so unlike
                           // refresh this click asks for no redraw.
                           handlers::open_dashboard_web(rcx);
                       })));
}

// The page's picture at its own size where the window has the room, else scaled down to the width the tab
// gives it (its height following), so its right side never runs past the window's edge.
Div image_body(const std::shared_ptr<const Image>& image) {
    // The picture's pixel width becomes the upper limit of a full-width element: an 800 px picture
    // stays at 800 px in a wider tab and takes the available width in a narrower one.
    const auto width = static_cast<float>(image->width);
    return planner::scrolling_body(
        "dash-quilldash",
        div().flex().flex_col().p(rems(0.75f)).child(img(image).id("dash-page").flex_none().w(relative(1)).max_w(px(width))));
}

// The waiting line, the status message and the cards all go through this wrapper, so they share
// one scrolling body, id and padding.
Div widgets_body(Div content) {
    return planner::scrolling_body("dash-widgets",
                                   div().flex().flex_col().p(rems(1)).gap(rems(0.5f)).child(std::move(content)));
}

Div muted_line(std::string line) {
    return div()
        .text_size(rems(0.875f))
        .text_color(theme_color(slot::text_muted))
        .child(text(std::move(line)));
}

// Built while the record's lock is held, from the record in place.
Div record_body(const shell::RootView& view, const std::optional<DashboardData>& record) {
    // No record means that no result has been stored; the running flag then tells a job under way
    // ("dash.loading") from one that is not ("dash.ready").
    if (!record) {
        return widgets_body(muted_line(std::string(vantorel_core::i18n_lookup(
            view.language, view.dashboard_running ? "dash.loading" : "dash.ready"))));
    }
    // A record without cards shows its own message if it has one, otherwise the general no-data
    // text. The project's name is left out in this case.
    if (record->cards.empty()) {
        return widgets_body(div()
                                .flex()
                                .flex_col()
                                .gap(rems(0.5f))
                                .child(muted_line(record->message.value_or(std::string(
                                    vantorel_core::i18n_lookup(view.language, "dash.no_data"))))));
    }
    Div name_row = div()
                       .flex()
                       .items_center()
                       .gap(rems(0.5f))
                       .child(div()
                                  .text_size(rems(0.875f))
                                  .font_weight(FontWeight::Semibold)
                                  .text_color(theme_color(slot::text))
                                  .child(text(record->name)));
    // The cards of the stored record stay on screen while a new run is under way; this small text
    // beside the name is the only sign of it.
    if (view.dashboard_running) {
        name_row = std::move(name_row).child(
            div()
                .text_size(rems(0.75f))
                .text_color(theme_color(slot::text_faint))
                .child(text(std::string(vantorel_core::i18n_lookup(view.language, "dash.updating")))));
    }
    return widgets_body(div()
                            .flex()
                            .flex_col()
                            .gap(rems(0.75f))
                            .child(std::move(name_row))
                            .child(div().flex().flex_wrap().gap(rems(0.75f)).children(render_dashboard_cards(record->cards))));
}

Div dashboard_screen(const shell::RootView& view, Context<shell::RootView>& cx) {
    Div screen =
        div().flex().flex_col().flex_1().min_h(px(0)).bg(theme_color(slot::bg)).child(header(view, cx));
    // The shared pointer is copied under the lock and used after it is released. The copy keeps
    // the picture alive for this frame even if the slot is given another one meanwhile, and the
    // inner block ends this lock before the record's is taken.
    std::shared_ptr<const Image> image;
    {
        std::lock_guard lock(view.dashboard_image->mutex);
        image = view.dashboard_image->value;
    }
    // A picture wins over the figures: the record is not even locked while there is one.
    if (image) return std::move(screen).child(image_body(image));
    // This lock is held until the returned element is complete, so the record cannot change while
    // its texts and series are being copied. Nothing called from record_body may take the same
    // mutex, or the thread would block on itself.
    std::lock_guard lock(view.dashboard_result->mutex);
    return std::move(screen).child(record_body(view, view.dashboard_result->value));
}

}  // namespace

Div render_dashboard_tab(shell::RootView& view, Context<shell::RootView>& cx) {
    const std::optional<std::string> folder = view.active_pane_root();
    // This check must come first, because the file query below dereferences the folder.
    if (!folder) return no_project_screen(view);
    // Any failure of the query (no such file, no folder, no access) leaves the project to be set up.
    if (!handlers::rulebook_exists(*folder, vantorel_core::WorkspaceTab::Dashboard)) return set_up_screen(view, cx);
    // Reached only with a project folder and a dashboard file present, so a stored picture or
    // record is not shown while either is missing.
    return dashboard_screen(view, cx);
}

}  // namespace vantorel::dashboard
