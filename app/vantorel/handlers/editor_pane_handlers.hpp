#pragma once
// What a press on the editor pane's body does. The close button uses the editor's one close
// (`close_editor_file`, as Ctrl+W and Escape do).

namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// A left press on "editor-body": an editable file takes the keyboard. False, changing nothing, without a
// file or for a read-only one.
bool focus_editor_body(shell::RootView& view);

}  // namespace vantorel::handlers
