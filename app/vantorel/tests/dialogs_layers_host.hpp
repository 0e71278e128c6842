#pragma once
// A main window drawn by its own root render (the key-down listener, the text-input element and the
// command palette and file picker layers included). Keys and text go through the real window.

#include <memory>
#include <string>

#include "handlers_root_host.hpp"
#include "platform/ui/element.hpp"
#include "state/root_view.hpp"

namespace vantorel::testing {

inline void type_into(platform::ui::TestWindow& window, const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            if (c == ' ')
                window.key_down("space");
            else if (c >= 'A' && c <= 'Z')
                window.key_down("shift-" + std::string(1, static_cast<char>(c - 'A' + 'a')));
            else
                window.key_down(std::string(1, static_cast<char>(c)));
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80)
            ++end;
        const std::string run = text.substr(at, end - at);
        window.compose_text(run, std::nullopt);
        window.type_text(run);
        at = end;
    }
}

struct LayersHost : handlers::testing::RootHost {
    LayersHost()
        : RootHost(
              [](shell::RootView& view, platform::ui::Window& window, platform::ui::Context<shell::RootView>& cx) {
                  return view.render(window, cx);
              },
              platform::ui::Size{900, 600}) {
        // Signed in and past the first-run wizard: the sign-in cover or the wizard would otherwise lie over
        // the layers and take the pointer.
        set([](shell::RootView& view) {
            view.signed_in = true;
            view.onboarding_open = false;
        });
    }

    // "ctrl-shift-p", "enter", "a": through the window, its text typed unless a listener kept it.
    void press(const std::string& keystroke) { window->key_down(keystroke); }
    // Types as a person would: ASCII key by key, any other text through the input method (its
    // composition, then the commit).
    void type(const std::string& text) { type_into(*window, text); }
    // Changes the view outside any listener, as a test's setup, and draws the next frame.
    template <class F>
    void set(F&& change) {
        with_view([&](shell::RootView& view, platform::ui::Context<shell::RootView>&) { change(view); });
        redraw();
    }
};

}  // namespace vantorel::testing


namespace vantorel::testing {

// The window drawn by its own root render, whose frame shows the modal layers: the help card while the help
// is open; the wizard while it is open, the window signed in and the help closed; the workspace views
// dialog with its rows and its "ws-views-close" button while that dialog is open.
struct ModalsHost : handlers::testing::RootHost {
    ModalsHost()
        : RootHost(
              [](shell::RootView& view, platform::ui::Window& window,
                 platform::ui::Context<shell::RootView>& cx) {
                  return view.render(window, cx);
              },
              platform::ui::Size{900, 700}) {}

    void press(const std::string& keystroke) { window->key_down(keystroke); }
    template <class F>
    void set(F&& change) {
        with_view([&](shell::RootView& view, platform::ui::Context<shell::RootView>&) { change(view); });
        redraw();
    }
};

}  // namespace vantorel::testing
