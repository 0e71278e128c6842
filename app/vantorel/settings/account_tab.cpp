// The Account tab: whether an account is stored, under which e-mail, and the sign-out button while one is.

#include <string>
#include <utility>

#include <fmt/format.h>

#include "account_client/token_store.hpp"
#include "handlers/settings_handlers.hpp"
#include "settings/settings_panel.hpp"
#include "settings/settings_switch.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::settings {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using shell::RootView;
using vantorel_core::i18n_lookup;

// One account summary, read at the start, decides both the status line and the sign-out button, so
// the two cannot disagree within a draw.
ui::Div render_account_tab(const RootView& root, const RootContext& cx) {
    // Asked anew on every draw; the account client rereads the file once its record is a few seconds old,
    // so a sign-in or another window's sign-out shows within that time.
    const account_client::AccountSummary account = account_client::load_account(root.account);
    // Three outcomes: a stored account with an e-mail shows label and address, one without an
    // e-mail shows the label and "(account)", and no account shows the signed-out text alone.
    const std::string status =
        account.has_account
            ? fmt::format("{}: {}", i18n_lookup(root.language, "account.signed_in"), account.email.value_or("(account)"))
            : shell::window_text(root, "settings.account.out");
    ui::Div column =
        ui::div()
            .flex()
            .flex_col()
            .p(ui::rems(1))
            .gap(ui::rems(0.75f))
            .child(ui::div()
                       .flex()
                       .flex_col()
                       .gap(ui::rems(0.25f))
                       .child(settings_text(i18n_lookup(root.language, "settings.account"), 0.75f, slot::text_faint))
                       .child(ui::div()
                                  .id("account-status")
                                  .text_size(ui::rems(0.875f))
                                  .text_color(theme_color(slot::text_secondary))
                                  .child(ui::text(status))));
    // Without an account the column ends after the status line, so no "logout" element exists that
    // could be clicked.
    if (!account.has_account) return column;
    // The column is a named local, so it has to be moved explicitly into the chain that adds the
    // button; it is not read again after this.
    return std::move(column).child(
        ui::div()
            .flex()
            .flex_row()
            .items_center()
            .gap(ui::rems(0.5f))
            .mt(ui::rems(0.5f))
            .child(ui::div()
                       .id("logout")
                       .padding_x(ui::rems(0.75f))
                       .padding_y(ui::rems(0.25f))
                       .rounded(ui::rems(0.375f))
                       .border(1, theme_color(slot::border))
                       .text_size(ui::rems(0.75f))
                       .text_color(theme_color(slot::text_muted))
                       .hover({.background = theme_color(slot::hover)})
                       .on_click(handlers::listener<ui::ClickEvent>(
                           cx, Redraw::Yes,
                           [](RootView& view, const ui::ClickEvent&, ui::Window&, RootContext&) {
                               // The listener takes the view as an argument rather than capturing
                               // root, which is only a const reference lent for this draw.
                               // Redraw::Yes asks for another draw, which reads the account again
                               // and so decides anew whether the button is there.
                               handlers::sign_out(view);
                           }))
                       .child(ui::text(shell::window_text(root, "settings.logout")))));
}

}  // namespace vantorel::settings
