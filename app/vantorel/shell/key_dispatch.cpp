#include "shell/key_dispatch.hpp"

#include "platform/ui/app.hpp"
#include "platform/ui/events.hpp"
#include "shell/root_view.hpp"
#include "shell/window_opening.hpp"

namespace vantorel::shell {

namespace {

// The window keys that work whatever has focus: quit, new window, close. True when the key was taken.
bool window_keys(RootView& view, const platform::ui::KeyDownEvent& event, platform::ui::Window& window,
                 platform::ui::Context<RootView>& cx) {
    const auto& key = event.key();
    const auto& mods = event.modifiers();
    if (!mods.control) return false;
    if (key == "q" && !mods.shift) {
        view.quit_saving(window.app());
        return true;
    }
    if (key == "n" && mods.shift) {
        platform::ui::App& app = window.app();
        app.defer([&app] { open_main_window(app); });
        return true;
    }
    if (key == "w" && !mods.shift) {
        if (view.open_file) {
            view.open_file.reset();
            view.input_focused = true;
            view.editor_focused = false;
        } else {
            view.close_window(window, cx);
        }
        return true;
    }
    return false;
}

}  // namespace

void handle_key_down(RootView& view, platform::ui::KeyDownEvent& event, platform::ui::Window& window,
                     platform::ui::Context<RootView>& cx) {
    if (window_keys(view, event, window, cx)) return;
}

}  // namespace vantorel::shell
