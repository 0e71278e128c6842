#pragma once
// A main window drawn by its own root render (the key-down listener and the text-input element included) in
// a headless window over temporary folders, for tests that drive the window by keys and typed text.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame_host.hpp"
#include "state/root_view.hpp"

namespace vantorel::testing {

struct KeyHost : FrameHost {
    KeyHost() : FrameHost(platform::ui::Size{900, 600}) {}

    // "ctrl-shift-p", "enter", "a": the key goes through the window, its text typed unless a listener
    // kept it.
    void press(const std::string& keystroke) { window->key_down(keystroke); }
    void press(const platform::ui::Keystroke& keystroke) {
        window->window().handle_key_down(keystroke);
        window->run_until_idle();
    }
};

// A window with no dialog up, the workbench shown and the composer focused.
inline void settle(shell::RootView& view) {
    view.onboarding_open = false;
    view.show_workbench = true;
    view.input_focused = true;
    view.editor_focused = false;
}

struct KeyCase {
    std::string name;
    std::function<void(shell::RootView&)> before;
    // Keys as "ctrl-shift-p"; "type:<text>" types the text without a key (as an input method commits it; the
    // window pairs such text with the key pressed just before, so it follows keys that type text);
    // "keys:<text>" presses one key per character of ASCII text, a blank as "space", as a person types.
    std::vector<std::string> keys;
    std::function<void(KeyHost&)> after;
};

inline void press_all(KeyHost& host, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        if (key.rfind("type:", 0) == 0) {
            host.window->type_text(key.substr(5));
        } else if (key.rfind("keys:", 0) == 0) {
            for (char c : key.substr(5)) host.press(c == ' ' ? std::string("space") : std::string(1, c));
        } else {
            host.press(key);
        }
    }
}

// Each case in a window of its own: settled, set up, its keys pressed, then checked.
inline void run_cases(const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyHost host;
        host.set(settle);
        if (c.before) host.set(c.before);
        press_all(host, c.keys);
        c.after(host);
    }
}

}  // namespace vantorel::testing
