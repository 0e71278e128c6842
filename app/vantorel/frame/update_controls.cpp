// The update offer: the modal dialog first and, once put off, the slim bar in the window's column. Both
// follow the installer download through the shared status, read anew in every frame.

#include <optional>

#include "frame/frame_steps.hpp"
#include "handlers/frame_handlers.hpp"
#include "handlers/settings_handlers.hpp"
#include "state/root_view.hpp"
#include "state/update_status_read.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "updater/update_status.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widgets/modal_backdrop.hpp"
#include "widgets/update_button.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;
using Kind = updater::UpdateStatus::Kind;

namespace {

// Where the update button appears: the dialog names a failure on the button, the bar in its label.
enum class Place { Dialog, Bar };

// The caller reads the status once and passes the same copy here, so the button's text and, in the
// bar, the label beside it describe the same moment of the download. Only the last argument
// differs between the two places.
UpdateButtonState button_state(const shell::RootView& view, const updater::UpdateStatus& status,
                               Place place) {
    return update_button_state(view, status, shell::window_text(view, "update.button"),
                               place == Place::Dialog);
}

// The button that starts the download or applies a ready one; it holds this frame's ready flag.
ui::Div update_button(handlers::RootContext& cx, const char* id, const UpdateButtonState& state,
                      Place place) {
    // The builder calls consume the element and hand it back, so each conditional step below has
    // to assign the result to button again; without that the variable would be left moved from.
    ui::Div button = ui::div()
                         .id(id)
                         .padding_x(ui::rems(0.75f))
                         .padding_y(ui::rems(0.25f))
                         .rounded(ui::rems(0.375f))
                         .bg(theme_color(slot::accent))
                         .text_color(theme_color(slot::accent_text))
                         .font_weight(ui::FontWeight::Semibold)
                         .child(ui::text(state.text));
    // The bar sets this text size on its whole row, while the dialog's content sets none, so the
    // button needs its own here.
    if (place == Place::Dialog) button = std::move(button).text_size(ui::rems(0.75f));
    // A button that cannot act leaves before the hover style and the click handler are attached:
    // it is drawn at 0.6 opacity and a click on it runs nothing.
    if (!state.acts) return std::move(button).opacity(0.6f);
    if (place == Place::Dialog) button = std::move(button).cursor(ui::Cursor::PointingHand);
    // The ready flag is copied into the handler because state is a local of the frame being built
    // and is gone when the click comes. The copy also means that a click acts on what the button
    // offered when it was drawn, even if the download has moved on since.
    return std::move(button)
        .hover({.opacity = 0.85f})
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, handlers::Redraw::Yes,
            [ready = state.ready](shell::RootView& v, const ui::ClickEvent&, ui::Window&, handlers::RootContext& rcx) {
                handlers::run_update_action(v, ready, rcx);
            }));
}

}  // namespace

// Gives no layer unless update_dialog_shown agrees. That check carries the precondition for the
// rest: the version and the download status are both dereferenced below without a test of their
// own, so it may be true only while both exist.
Layer render_update_dialog(shell::RootView& view, handlers::RootContext& cx) {
    if (!update_dialog_shown(view)) return std::nullopt;
    const std::optional<std::string> version = offered_update_version(view);
    // One reading serves the whole dialog; a change in the download after this line shows in the
    // next frame that is built.
    const updater::UpdateStatus status = shell::read_update_status(*view.download_status);
    const UpdateButtonState state = button_state(view, status, Place::Dialog);

    ui::Div buttons = ui::div().flex().flex_row().justify_end().gap(ui::rems(0.5f));
    // The dialog can always be put off, also while the download runs: its cancel ends the download, so a
    // download that stalls never holds the window.
    {
        buttons = std::move(buttons).child(
            quiet_button("update-later")
                .on_click(handlers::listener<ui::ClickEvent>(
                    cx, handlers::Redraw::Yes,
                    [](shell::RootView& v, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                        handlers::defer_update(v);
                    }))
                .child(ui::text(shell::window_text(view, "common.cancel"))));
    }
    // Added after the cancel button, which puts it at the right end of the row.
    buttons = std::move(buttons).child(update_button(cx, "update-now", state, Place::Dialog));

    ui::Div content = ui::div()
                          .flex()
                          .flex_col()
                          .gap(ui::rems(0.75f))
                          .p(ui::rems(1))
                          .child(dialogs::dialog_title().child(ui::text(
                              vantorel_core::i18n_lookup_with(view.language, "update.available", *version))))
                          .child(std::move(buttons));
    return dialogs::modal_backdrop(std::move(content));
}

// The bar needs update_later set, update_dismissed clear and a version on offer. With the first
// two met but no version, it still draws nothing.
Layer render_update_bar(shell::RootView& view, handlers::RootContext& cx) {
    if (!view.update_later || view.update_dismissed) return std::nullopt;
    const std::optional<std::string> version = offered_update_version(view);
    // This has to stand before the label, which dereferences the version whenever the download has
    // not failed.
    if (!version) return std::nullopt;
    const updater::UpdateStatus status = shell::read_update_status(*view.download_status);
    // Only a failure replaces the label. In every other state, a running download included, it
    // goes on naming the offered version, so whatever changes during the download can show only on
    // the button.
    const std::string label =
        status.kind == Kind::Failed
            ? vantorel_core::i18n_lookup_with(view.language, "update.failed",
                                              updater::shown_update_failure(status.message, view.language))
            : vantorel_core::i18n_lookup_with(view.language, "update.available", *version);

    ui::Div close =
        ui::div()
            .id("dismiss-update")
            .padding_x(ui::rems(0.5f))
            .padding_y(ui::rems(0.25f))
            .rounded(ui::rems(0.375f))
            .text_color(theme_color(slot::text_faint))
            .hover({.background = theme_color(slot::hover), .text_color = theme_color(slot::text_secondary)})
            .on_click(handlers::listener<ui::ClickEvent>(
                cx, handlers::Redraw::Yes,
                [](shell::RootView& v, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                    // The handler only changes the view; the bar goes away when a later frame runs
                    // the checks at the top of render_update_bar again.
                    handlers::dismiss_update(v);
                }))
            .child(ui::text("✕"));
    // Unlike the dialog, the bar comes back without a backdrop, as a plain row that takes its own
    // height in the column. It does not shrink when the column is short, and the free width goes
    // between the label and the two buttons.
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .justify_between()
        .flex_shrink(0)
        .padding_x(ui::rems(0.75f))
        .padding_y(ui::rems(0.25f))
        .bg(theme_color(slot::selected))
        .border_widths({.bottom = 1})
        .border_color(theme_color(slot::divider))
        .text_size(ui::rems(0.75f))
        .child(ui::div().text_color(theme_color(slot::text_secondary)).child(ui::text(label)))
        .child(ui::div()
                   .flex()
                   .flex_row()
                   .items_center()
                   .gap(ui::rems(0.5f))
                   .child(update_button(cx, "do-update", button_state(view, status, Place::Bar), Place::Bar))
                   .child(std::move(close)));
}

}  // namespace vantorel::frame
