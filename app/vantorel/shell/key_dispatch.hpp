#pragma once
// The single key-down listener of a main window's root element.

namespace platform::ui {
class KeyDownEvent;
class Window;
template <class T>
class Context;
}  // namespace platform::ui

namespace vantorel_core {
struct AppState;
}

namespace vantorel::shell {

class RootView;

// Handles a key press of the window in a fixed order of stages; the first stage that takes the key ends the
// dispatch and keeps the key's text from being typed. The key is never marked as consumed, and the window is
// redrawn afterwards by the caller.
void handle_key_down(RootView& view, platform::ui::KeyDownEvent& event, platform::ui::Window& window,
                     platform::ui::Context<RootView>& cx);

// The editor has the keyboard: the workbench is shown with a writable file open in the editor, the editor
// has focus and neither the palette, the file picker nor the settings panel is open.
bool editor_is_active(const vantorel_core::AppState& state);
// The window's input line (the composer, or the workspace view's input) takes the typing: it has focus and
// neither the palette, the search bar nor the file picker is open.
bool input_line_takes_typing(const vantorel_core::AppState& state);

// Opens or closes the palette with an empty query and its first row highlighted.
void toggle_palette(RootView& view);

}  // namespace vantorel::shell
