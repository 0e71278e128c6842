#pragma once
// A main window drawn by its own root render (the key-down listener and the text-input element included) in
// a headless window over temporary folders, for tests that drive the window by keys and typed text.

#include <string>

#include "handlers_root_host.hpp"
#include "shell/root_view.hpp"

namespace vantorel::testing {

struct KeyHost : handlers::testing::RootHost {
    KeyHost()
        : RootHost([](shell::RootView& view, platform::ui::Window& window,
                      platform::ui::Context<shell::RootView>& cx) { return view.render(window, cx); },
                   platform::ui::Size{900, 600}) {}

    // "ctrl-shift-p", "enter", "a": the key goes through the window, its text typed unless a listener
    // kept it.
    void press(const std::string& keystroke) { window->key_down(keystroke); }
    void press(const platform::ui::Keystroke& keystroke) {
        window->window().handle_key_down(keystroke);
        window->run_until_idle();
    }
    // Changes the view outside any listener, as a test's setup, and draws the next frame.
    template <class F>
    void set(F&& change) {
        with_view([&](shell::RootView& view, platform::ui::Context<shell::RootView>&) { change(view); });
        redraw();
    }
};

}  // namespace vantorel::testing
