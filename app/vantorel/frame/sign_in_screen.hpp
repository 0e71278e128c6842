#pragma once
// The sign-in screen: while a window does not count as signed in, a card over the whole window invites the
// user to sign in, starts the device-code sign-in and, while it runs, shows the code to approve and a link
// back to the approval page. The screen is drawn from the window's sign-in slot on every frame.

#include <chrono>
#include <functional>
#include <string>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace platform::ui {
class PlatformServices;
}

namespace vantorel::account {

// What the sign-in thread is given beside the window's account client; tests replace the wait between polls.
struct SignInHooks {
    std::function<void(std::chrono::seconds)> sleep;  // empty: the real sleep
};
void install_sign_in_hooks(SignInHooks hooks);
SignInHooks installed_sign_in_hooks();

// The screen's element tree, one element for the window's root: an overlay that takes every pointer event.
platform::ui::Div render_login_screen(shell::RootView& view, const handlers::RootContext& cx);

// "login-btn": starts a sign-in unless one is running. The thread gets a copy of the window's account client
// and opens the approval page through `services`.
void start_sign_in(shell::RootView& view, platform::ui::Context<shell::RootView>& cx);

// "verify-url": opens the address copied when the frame was drawn (http and https only).
void reopen_verify_url(const std::string& url, platform::ui::Context<shell::RootView>& cx);
// Ends a running sign-in for the window: the screen shows its sign-in button again.
void cancel_sign_in(shell::RootView& view);

// One step of the window's update loop while it is not signed in: once the sign-in slot says "approved" and
// an account record can be read, the window counts as signed in. Returns whether it does now.
bool take_approved_sign_in(shell::RootView& view);

}  // namespace vantorel::account
