/*
 * Draws the sign-in card and runs the actions behind its buttons. The window and the sign-in
 * thread share a slot whose state is read and written under the slot's mutex: starting resets it
 * and hands it to a new thread, each frame draws from a copy, and cancelling gives the window
 * another slot. The window's update step then turns an approved state into a signed-in window,
 * once a stored account is found. The hooks are process-wide and have a mutex of their own.
 */
#include "frame/sign_in_screen.hpp"

#include <memory>
#include <mutex>
#include <utility>

#include "account_client/sign_in.hpp"
#include "account_client/token_store.hpp"
#include "handlers/open_with_shell.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/services.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "state/window_services.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::account {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

namespace {

// Guards the hooks below, which any window's sign-in may read while they are being replaced.
std::mutex hooks_mutex;
SignInHooks hooks;

// A failure's line in the window's language, around the cause's own text.
std::string failure_line(vantorel_core::Language language, const account_client::SignInState& state) {
    using account_client::SignInCause;
    using account_client::SignInFailure;
    // With no failure kind set, the message already is the whole line and needs no wrapping.
    if (state.failure == SignInFailure::None) return state.message;
    std::string cause;
    // Only the Text cause carries its explanation in the message itself; the others name a
    // translated phrase. The switch lists its values without a default, so a new cause needs its
    // own case here or its text stays empty.
    switch (state.cause) {
        case SignInCause::Text: cause = account_client::shown_save_error(state.message, language); break;
        case SignInCause::RequestFailed: cause = vantorel_core::i18n_lookup(language, "login.cause.request"); break;
        case SignInCause::AnswerUnreadable: cause = vantorel_core::i18n_lookup(language, "login.cause.response"); break;
        case SignInCause::NoDeviceCode: cause = vantorel_core::i18n_lookup(language, "login.cause.no_device_code"); break;
        case SignInCause::NoAccessToken: cause = vantorel_core::i18n_lookup(language, "login.cause.no_access_token"); break;
        case SignInCause::NoUserCode: cause = vantorel_core::i18n_lookup(language, "login.cause.no_user_code"); break;
    }
    // Adds the raw message as detail after a translated cause: RequestFailed with the message
    // "timeout" ends in " (timeout)". Text is left out because its message has already become the
    // cause and would appear twice.
    if (state.cause != SignInCause::Text && !state.message.empty()) cause += " (" + state.message + ")";
    // Start and Poll have their own sentences; whatever other failure reaches this point uses the
    // denied one.
    const std::string_view key = state.failure == SignInFailure::Start  ? "login.failed.start"
                                 : state.failure == SignInFailure::Poll ? "login.failed.poll"
                                                                        : "login.failed.denied";
    return vantorel_core::i18n_lookup_with(language, key, cause);
}

// Draws the part of the card that depends on progress: the code with a cancel button while a
// sign-in waits, otherwise an optional failure line and the sign-in button. It works on the
// caller's copy of the state, so it needs no lock.
ui::Div state_block(const shell::RootView& view, const handlers::RootContext& cx,
                    const account_client::SignInState& state) {
    ui::Div block = ui::div().flex().flex_col().items_center().gap(ui::rems(0.75f));
    // These two statuses are the whole waiting phase. "starting" is set before the thread exists,
    // so the next frame already shows this branch, with a placeholder until the user code arrives.
    if (state.status == "starting" || state.status == "pending") {
        block = std::move(block)
                    .child(ui::div()
                               .text_size(ui::rems(0.875f))
                               .text_color(theme_color(slot::text_muted))
                               .child(ui::text(shell::window_text(view, "login.approve_code"))))
                    .child(ui::div()
                               .id("login-code")
                               .padding_y(ui::rems(0.5f))
                               .padding_x(ui::rems(1))
                               .rounded(ui::rems(0.375f))
                               .bg(theme_color(slot::bg))
                               .border(1, theme_color(slot::divider))
                               .font_weight(ui::FontWeight::Bold)
                               .text_color(theme_color(slot::text_secondary))
                               .child(ui::text(state.user_code.empty() ? shell::window_text(view, "login.issuing_code")
                                                                       : state.user_code)));
        // The link appears only once there is an address to go back to; until then the user sees
        // the code box and the cancel button alone.
        if (!state.verify_url.empty()) {
            block = std::move(block).child(
                ui::div()
                    .id("verify-url")
                    .text_size(ui::rems(0.75f))
                    .text_color(theme_color(slot::accent))
                    .hover({.opacity = 0.8f})
                    .child(ui::text(shell::window_text(view, "login.reopen")))
                    .on_click(handlers::listener<ui::ClickEvent>(
                        cx, handlers::Redraw::Yes,
                        [url = state.verify_url](shell::RootView&, const ui::ClickEvent&, ui::Window&,
                                                 handlers::RootContext& rcx) {
                            reopen_verify_url(url, rcx);
                        })));
        }
        // The user may give up waiting at any time: the screen goes back to its sign-in button.
        block = std::move(block).child(
            ui::div()
                .id("login-cancel")
                .padding_y(ui::rems(0.25f))
                .padding_x(ui::rems(0.75f))
                .rounded(ui::rems(0.375f))
                .text_size(ui::rems(0.75f))
                .text_color(theme_color(slot::text_muted))
                .cursor(ui::Cursor::PointingHand)
                .hover({.background = theme_color(slot::hover), .text_color = theme_color(slot::text)})
                .child(ui::text(shell::window_text(view, "common.cancel")))
                .on_click(handlers::listener<ui::ClickEvent>(
                    cx, handlers::Redraw::Yes,
                    [](shell::RootView& root, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                        cancel_sign_in(root);
                    })));
        // Returning here keeps the sign-in button out of the tree while a sign-in is waiting.
        return block;
    }
    // Either field is enough: a failure may come with an empty message, and a message may come
    // without a failure kind.
    if (!state.message.empty() || state.failure != account_client::SignInFailure::None) {
        block = std::move(block).child(ui::div()
                                           .id("login-message")
                                           .text_size(ui::rems(0.75f))
                                           .text_color(theme_color(slot::danger))
                                           .child(ui::text(failure_line(view.language, state))));
    }
    // Reached by every status other than the two waiting ones, so after a failure the same button
    // serves as the retry.
    return std::move(block).child(
        ui::div()
            .id("login-btn")
            .padding_y(ui::rems(0.5f))
            .padding_x(ui::rems(1))
            .rounded(ui::rems(0.375f))
            .bg(theme_color(slot::accent))
            .text_color(theme_color(slot::accent_text))
            .font_weight(ui::FontWeight::Semibold)
            .hover({.opacity = 0.85f})
            .child(ui::text(shell::window_text(view, "login.cta")))
            .on_click(handlers::listener<ui::ClickEvent>(
                cx, handlers::Redraw::Yes,
                [](shell::RootView& root, const ui::ClickEvent&, ui::Window&, handlers::RootContext& rcx) {
                    start_sign_in(root, rcx);
                })));
}

}  // namespace

// Replaces the hooks for sign-ins started from now on; one already running keeps the sleep
// function it was given.
void install_sign_in_hooks(SignInHooks next) {
    std::lock_guard lock(hooks_mutex);
    hooks = std::move(next);
}

// Returns a copy, so the caller can use the functions without holding the lock.
SignInHooks installed_sign_in_hooks() {
    std::lock_guard lock(hooks_mutex);
    return hooks;
}

// The copy below means one frame draws from one consistent state, even if the thread moves on
// meanwhile, and the thread never waits for layout work.
ui::Div render_login_screen(shell::RootView& view, const handlers::RootContext& cx) {
    // One copy under the lock; nothing is built while it is held.
    account_client::SignInState state;
    {
        std::lock_guard lock(view.signin_status->mutex);
        state = view.signin_status->state;
    }
    ui::Div header = ui::div()
                         .flex()
                         .flex_row()
                         .items_center()
                         .gap(ui::rems(0.5f))
                         .child(ui::div()
                                    .text_size(ui::px(22))
                                    .text_color(theme_color(slot::accent))
                                    .child(ui::text("\u26A1\uFE0E")))
                         .child(ui::div()
                                    .font_weight(ui::FontWeight::Bold)
                                    .text_color(theme_color(slot::text_secondary))
                                    .child(ui::text("Vantorel " + shell::window_text(view, "login.signin"))));
    ui::Div card =
        ui::div()
            .id("login-card")
            .flex()
            .flex_col()
            .items_center()
            .gap(ui::rems(1.25f))
            .padding({.left = ui::px(48), .right = ui::px(48), .top = ui::px(40), .bottom = ui::px(40)})
            .rounded(ui::rems(0.5f))
            .bg(theme_color(slot::panel))
            .border(1, theme_color(slot::divider))
            .child(std::move(header))
            .child(ui::div()
                       .text_size(ui::rems(0.75f))
                       .text_color(theme_color(slot::text_muted))
                       .child(ui::text(shell::window_text(view, "login.sub"))))
            .child(state_block(view, cx, state));
    return ui::div()
        .id("login-screen")
        .absolute()
        .inset({ui::px(0), ui::px(0), ui::px(0), ui::px(0)})
        .w(ui::relative(1))
        .h(ui::relative(1))
        .flex()
        .items_center()
        .justify_center()
        .bg(theme_color(slot::bg))
        .occlude()
        .child(std::move(card));
}

// Resets the slot and marks it running under one lock, then starts the thread after the lock is
// released. The order matters: the thread works on the same slot, and the running flag must be up
// before a second click can get here.
void start_sign_in(shell::RootView& view, ui::Context<shell::RootView>& cx) {
    {
        std::lock_guard lock(view.signin_status->mutex);
        account_client::SignInState& state = view.signin_status->state;
        // A second click during a running sign-in ends here, before it can clear the code the user
        // is approving.
        if (state.running) return;
        // What an earlier attempt left must go first, or its code, address or failure line would
        // show beside the new one.
        state.user_code.clear();
        state.verify_url.clear();
        state.message.clear();
        state.failure = account_client::SignInFailure::None;
        state.status = "starting";
        state.running = true;
    }
    account_client::SignInServices sign_in;
    // The client is captured by value, so the thread does not reach back into the view.
    sign_in.make_client = [client = view.account] { return client; };
    sign_in.sleep = installed_sign_in_hooks().sleep;
    // Called on the sign-in's own thread; a browser that cannot be started shows in the window's toast.
    sign_in.open_browser = handlers::window_opener(cx);
    // The closure owns a share of the slot, so the slot outlives a cancel or a closed window for
    // as long as the thread runs.
    shell::installed_window_services().start_thread(
        [slot = view.signin_status, sign_in = std::move(sign_in)] { account_client::device_code_sign_in(slot, sign_in); });
}

// The cancel must reach the old slot before the pointer is replaced; in the opposite order it
// would mark the new slot and leave the running thread untouched.
void cancel_sign_in(shell::RootView& view) {
    // The thread still holds the old slot: it sees the cancel there and writes nothing more; a new sign-in
    // starts on a fresh slot.
    account_client::cancel_sign_in(*view.signin_status);
    view.signin_status = std::make_shared<account_client::SignInSlot>();
}

void reopen_verify_url(const std::string& url, ui::Context<shell::RootView>& cx) {
    // The check is made at the click, not when the link is drawn, so an address it turns down may
    // still show a link, but clicking that link does nothing.
    if (!account_client::is_openable_verify_url(url)) return;
    handlers::open_with_shell_from_window(url, cx);
}

// Can be called repeatedly: once the window is signed in it returns at once, without touching the
// slot.
bool take_approved_sign_in(shell::RootView& view) {
    if (view.signed_in) return true;
    bool approved = false;
    {
        std::lock_guard lock(view.signin_status->mutex);
        approved = view.signin_status->state.status == "approved";
    }
    // The account lookup runs after the lock is released, so the thread is not held up by it. If
    // no account is found yet, the state stays "approved" and the next call tries again.
    if (approved && shell::installed_window_services().has_stored_account(view.account)) {
        view.signed_in = true;
        // A finished sign-in is taken once: should the service refuse these tokens later, the window shows
        // the sign-in screen until the user signs in again, rather than taking this one a second time.
        std::lock_guard lock(view.signin_status->mutex);
        // A fresh lock is needed, as the first one ended with its block. The reset also wipes the
        // code and address from the slot.
        view.signin_status->state = account_client::SignInState{};
    }
    return view.signed_in;
}

}  // namespace vantorel::account
