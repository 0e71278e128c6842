#pragma once
// Ctrl+C over the editor and over the composer: the selected text on the clipboard as one plain-text entry.

namespace platform::ui {
class Window;
}

namespace vantorel::shell {

class RootView;

// The selection of the file open in the editor. False, with the clipboard left alone, when no file is open or
// its selection is empty. When the clipboard does not take the text, the toast says why.
bool copy_editor_selection(RootView& view, platform::ui::Window& window);

// The composer's selection. False, with the clipboard left alone, when the selection is empty. When the
// clipboard does not take the text, the toast says why.
bool copy_input_selection(RootView& view, platform::ui::Window& window);

}  // namespace vantorel::shell
