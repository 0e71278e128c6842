// The phone pairing dialog: waiting for a code, then the code as a QR code of the pairing page address and
// as plain text. The address and its symbol are made afresh in every frame that shows a code.

#include "frame/frame_steps.hpp"
#include "handlers/frame_handlers.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "handlers/sidebar_handlers.hpp"
#include "vantorel_core/text/text.hpp"
#include "widgets/modal_backdrop.hpp"
#include "widgets/qr_code_grid.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;

// Turns the view's pairing state into a modal card, and a pairing code into the address its QR
// code carries. Each build picks one of three bodies: a failure with a retry button, a waiting
// line, or the code itself, and a code that is present wins over a recorded failure. The buttons
// only call handlers that change the view; the redraw they ask for then picks the body anew. The
// code is percent-encoded so that it stays one query value: "a&b" ends the address as
// "/p?c=a%26b", where a bare "&" would start a second parameter.
std::string pairing_page_address(const std::string& code) {
    return std::string(kPairingPageBase) + "/p?c=" + vantorel_core::percent_encode_strict(code);
}

namespace {

// "Couldn't get a pairing code: {reason}" in the window's language, the transport's own text kept.
std::string pairing_failure_text(vantorel_core::Language language, const PairCodeAnswer& answer) {
    std::string reason;
    // There is no default branch: a new failure kind needs a case here, or `reason` stays empty
    // and the message names no cause.
    switch (answer.failure) {
        case PairCodeFailure::NotLoggedIn:
            reason = vantorel_core::i18n_lookup(language, "pair.cause.not_logged_in");
            break;
        case PairCodeFailure::AnswerUnreadable:
            reason = vantorel_core::i18n_lookup(language, "login.cause.response");
            break;
        case PairCodeFailure::RequestFailed:
            reason = vantorel_core::i18n_lookup(language, "login.cause.request");
            break;
        // `None` shares the text of `NoCode`, so an answer that names no failure but is shown as
        // one still gets a cause.
        case PairCodeFailure::None:
        case PairCodeFailure::NoCode:
            reason = vantorel_core::i18n_lookup(language, "pair.cause.no_code");
            break;
        // This text is a whole sentence, so it returns at once and takes neither the detail nor
        // the "pair.failed" frame around it.
        case PairCodeFailure::Spent:
            return std::string(vantorel_core::i18n_lookup(language, "pair.code_spent"));
    }
    // The detail is appended as it came, untranslated: a reason "no answer" with the detail
    // "timeout" becomes "no answer (timeout)". Without a detail no empty brackets appear.
    if (!answer.detail.empty())
        reason += " (" + answer.detail + ")";
    return vantorel_core::i18n_lookup_with(language, "pair.failed", reason);
}

}  // namespace

Layer render_pairing_dialog(shell::RootView& view, handlers::RootContext& cx) {
    if (!view.pair_dialog_open) return std::nullopt;
    // A reference into the view, not a copy; it is used only while this frame's card is built.
    const std::string& code = view.pair_code;

    ui::Div card = ui::div()
                       .flex()
                       .flex_col()
                       .items_center()
                       .gap(ui::rems(0.75f))
                       .p(ui::rems(1))
                       .child(dialogs::dialog_title().child(ui::text(shell::window_text(view, "pair.title"))))
                       .child(ui::div()
                                  .text_size(ui::rems(0.75f))
                                  .text_color(theme_color(slot::text_muted))
                                  .child(ui::text(shell::window_text(view, "pair.hint"))));
    // The failure is optional and is dereferenced only under this test. The code is checked first,
    // so a failure left over from an earlier try can't hide a code that has since arrived.
    if (code.empty() && view.pair_failure) {
        // The retry click calls `open_pairing_dialog` while the dialog is already open, so that
        // handler must also work as a restart.
        card = std::move(card)
                   .child(ui::div()
                              .id("pair-failure")
                              .padding_y(ui::rems(1))
                              .text_color(theme_color(slot::danger))
                              .child(ui::text(pairing_failure_text(view.language, *view.pair_failure))))
                   .child(quiet_button("pair-retry")
                              .on_click(handlers::listener<ui::ClickEvent>(
                                  cx, handlers::Redraw::Yes,
                                  [](shell::RootView& v, const ui::ClickEvent&, ui::Window&,
                                     handlers::RootContext&) { handlers::open_pairing_dialog(v); }))
                              .child(ui::text(shell::window_text(view, "pair.retry"))));
    } else if (code.empty()) {
        // Neither a code nor a failure is there yet, so the card only says that it is waiting.
        card = std::move(card).child(ui::div()
                                         .padding_y(ui::rems(1))
                                         .text_color(theme_color(slot::text_muted))
                                         .child(ui::text(shell::window_text(view, "pair.generating"))));
    } else {
        // The QR code holds the full address with the encoded code, while the text below shows the
        // code unencoded, for reading or typing.
        card = std::move(card)
                   .child(dialogs::qr_code_box(pairing_page_address(code)))
                   .child(ui::div()
                              .text_size(ui::rems(1.5f))
                              .font_weight(ui::FontWeight::Bold)
                              .text_color(theme_color(slot::text))
                              .child(ui::text(code)));
    }
    // Added after the branches, so the note and the close button stand under all three bodies and
    // the dialog can be closed while it waits. Each step moves the card into the builder and
    // assigns the result back, which leaves it whole for the next.
    card = std::move(card)
               .child(ui::div()
                          .text_size(ui::rems(0.75f))
                          .text_color(theme_color(slot::text_faint))
                          .child(ui::text(shell::window_text(view, "pair.noapp"))))
               .child(quiet_button("pair-close")
                          .on_click(handlers::listener<ui::ClickEvent>(
                              cx, handlers::Redraw::Yes,
                              [](shell::RootView& v, const ui::ClickEvent&, ui::Window&,
                                 handlers::RootContext&) { handlers::close_pairing_dialog(v); }))
                          .child(ui::text(shell::window_text(view, "common.close"))));
    return dialogs::modal_backdrop(std::move(card));
}

}  // namespace vantorel::frame
