#pragma once
// SDL's keys and input-method offsets in the layer's terms.

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/events.hpp"
#include "platform/ui/input_handler.hpp"
#include "platform/ui/style.hpp"

namespace platform::ui::sdl {

// The key's name in the layer's vocabulary: "a", "enter", "f5", "shift", "capslock", …
std::string key_name(SDL_Keycode key);
// `right_alt_is_altgr`: the layout makes the right Alt key its level-3 shift (AltGr), which SDL reports as
// Right Alt; it is then no modifier at all, never `alt`: the key is typing.
Modifiers modifiers_from(Uint16 mod, bool right_alt_is_altgr = false);
// A key press with the text it typed (empty when it typed none).
Keystroke keystroke_from(const SDL_Keysym& keysym, std::string text, bool right_alt_is_altgr = false);
// SDL_TEXTEDITING's cursor and selection are counted in characters; the input handler counts UTF-16 units.
std::optional<Utf16Range> marked_selection_from(const std::string& composition, int start, int length);
// A wheel's turn as the layer counts it, towards the content's start: SDL counts up and right as positive,
// and a device set to turn the other way (natural scrolling) says so in `direction`.
Point wheel_delta(const SDL_MouseWheelEvent& wheel);
SDL_SystemCursor system_cursor(Cursor cursor);
// The X11 window id (kept apart: the X11 headers define macros that clash with our names).
std::optional<std::uint64_t> native_window_id(SDL_Window* window);
// Makes the loss of the X server under `window` (the server ended, the connection broke) set `lost`
// instead of ending the process, which is what Xlib does by default: the program then saves its work
// without drawing. Does nothing for a window on another display system.
// Whether the keyboard's layout, in its current group, makes the right Alt key a level shift (AltGr:
// ISO_Level3_Shift, ISO_Level5_Shift or Mode_switch) rather than Alt. False where it cannot be told.
bool right_alt_is_altgr(SDL_Window* window);
void watch_display_connection(SDL_Window* window, std::atomic<bool>& lost);
// Whether the X server under `window` has closed its end of the connection, read from the connection's
// socket itself: Xlib learns of it only on its next read, and a teardown that waits for the server's
// answer on a closed socket waits for ever. False for a window on another display system.
bool display_connection_closed(SDL_Window* window);

}  // namespace platform::ui::sdl
