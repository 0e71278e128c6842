#pragma once
// Closing the file open in the editor pane ("editor-close", Ctrl+W and Escape).

namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// Drops the open file with its unsaved changes and gives the keyboard back to the composer.
void close_editor_file(shell::RootView& view);

}  // namespace vantorel::handlers
