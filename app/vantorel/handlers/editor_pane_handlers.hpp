#pragma once
// What the editor pane's buttons and body do. The close is the one way a file leaves the editor: the close
// button, Ctrl+W and Escape all come here.

namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// "editor-close" (and the editor's close keys): the file is dropped without a question, unsaved edits
// included, and the composer takes the keyboard.
void close_editor_file(shell::RootView& view);

// A left press on "editor-body": an editable file takes the keyboard. False, changing nothing, without a
// file or for a read-only one.
bool focus_editor_body(shell::RootView& view);

}  // namespace vantorel::handlers
