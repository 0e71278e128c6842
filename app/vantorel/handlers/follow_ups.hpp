#pragma once
// What listeners do after their action besides a redraw: a toast, and the clipboard read and write that
// say in a toast why they could not be done.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "listeners/listener_frame.hpp"

namespace platform::ui {
class PlatformServices;
}

namespace vantorel::handlers {

// Besides these: the settings save is `RootView::save_ui_settings` (called after the change, before the
// redraw) and the conversation save `RootView::save_state`.

// Update-loop steps (50 ms each) a toast stays up.
inline constexpr std::uint32_t kToastFrames = 40;
// A toast that names files or a list of keys stays long enough to be read (6 s).
inline constexpr std::uint32_t kLongToastFrames = 120;

// Shows the UI text of `key` in the window's language as the toast; a toast still up is replaced and its
// count starts again.
void show_toast(RootView& view, std::string_view key);
// Shows a text made by the caller (a message with a file name in it, …) as the toast.
void show_toast_text(RootView& view, std::string text, std::uint32_t frames = kToastFrames);

// Puts `text` on the clipboard as one plain-text entry; true when it is there. When it cannot be, the toast
// says why.
bool write_clipboard(RootView& view, platform::ui::PlatformServices& services, const std::string& text);
// The clipboard's text; none when it holds none, and when it cannot be read (the toast then says why).
std::optional<std::string> read_clipboard(RootView& view, platform::ui::PlatformServices& services);

}  // namespace vantorel::handlers
