#pragma once
// Ctrl+C over the editor and over the composer: the selected text on the clipboard as one plain-text entry.

#include <optional>

namespace platform::ui {
class Window;
}
namespace vantorel_core {
struct AppState;
struct EditorDoc;
}  // namespace vantorel_core

namespace vantorel::shell {

// The selection of the file open in the editor. False, with the clipboard left alone, when no file is open or
// its selection is empty.
bool copy_editor_selection(const std::optional<vantorel_core::EditorDoc>& open_file, platform::ui::Window& window);

// The composer's selection. False, with the clipboard left alone, when the selection is empty.
bool copy_input_selection(const vantorel_core::AppState& state, platform::ui::Window& window);

}  // namespace vantorel::shell
