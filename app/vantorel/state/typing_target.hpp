#pragma once
// Which part of the window takes the keyboard's typing: the editor or the window's input line. The key
// dispatcher routes keys by these, and the views show the caret and focus ring by them.

namespace vantorel_core {
struct AppState;
}

namespace vantorel::shell {

// The editor has the keyboard: the workbench is shown with a writable file open in the editor, the editor
// has focus and neither the palette, the file picker nor the settings panel is open.
bool editor_is_active(const vantorel_core::AppState& state);
// The window's input line (the composer, or the workspace view's input) takes the typing: it has focus and
// no other field does (the editor, the palette's, search bar's or file picker's query, the project tree's
// name field).
bool input_line_takes_typing(const vantorel_core::AppState& state);

}  // namespace vantorel::shell
