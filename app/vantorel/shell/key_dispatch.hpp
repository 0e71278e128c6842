#pragma once
// The single key-down listener of a main window's root element.

#include "state/typing_target.hpp"

namespace platform::ui {
class KeyDownEvent;
class Window;
template <class T>
class Context;
}  // namespace platform::ui

namespace vantorel::shell {

class RootView;

// Handles a key press of the window in a fixed order of stages; the first stage that takes the key ends the
// dispatch and keeps the key's text from being typed. The key is never marked as consumed, and the window is
// redrawn afterwards by the caller.
void handle_key_down(RootView& view, platform::ui::KeyDownEvent& event, platform::ui::Window& window,
                     platform::ui::Context<RootView>& cx);

// Opens or closes the palette with an empty query and its first row highlighted.
void toggle_palette(RootView& view);

}  // namespace vantorel::shell
