#pragma once
// The copy buttons' action: the text on the clipboard and a "Copied" toast.

#include <string>

#include "state/root_view.hpp"

namespace platform::ui {
class Window;
}

namespace vantorel::handlers {

// Puts `text` (an empty one too) on the clipboard as one plain-text entry and shows the toast "toast.copied"
// in the window's language.
void copy_with_toast(shell::RootView& view, platform::ui::Window& window, const std::string& text);

}  // namespace vantorel::handlers
