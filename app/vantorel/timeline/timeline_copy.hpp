#pragma once
// Ctrl+C over the chat timeline: the selected text, rebuilt from the messages, on the clipboard.

namespace platform::ui {
class Window;
}
namespace vantorel::shell {
class RootView;
}

namespace vantorel::conversation {

// Writes the text of the window's timeline selection to the clipboard as one plain-text entry. False, with
// the clipboard left alone, when there is no selection or it selects nothing. The selection stays. When the
// clipboard does not take the text, the toast says why.
bool copy_timeline_selection(shell::RootView& root, platform::ui::Window& window);

}  // namespace vantorel::conversation
