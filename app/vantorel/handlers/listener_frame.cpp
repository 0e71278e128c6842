/*
 * Sets the toast's text and restarts its countdown at kToastFrames, and puts text on the clipboard
 * through the services of the window's app, returning no outcome to the caller.
 */
#include "handlers/listener_frame.hpp"

#include "platform/ui/app.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"

namespace vantorel::handlers {

void show_toast(RootView& view, std::string_view key) {
    show_toast_text(view, shell::window_text(view, key));
}

void show_toast_text(RootView& view, std::string text) {
    view.toast = std::move(text);
    view.toast_frames = kToastFrames;
}

void write_clipboard(platform::ui::Window& window, const std::string& text) {
    window.app().services().write_clipboard(text);
}

}  // namespace vantorel::handlers
