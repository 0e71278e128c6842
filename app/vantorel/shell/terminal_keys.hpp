#pragma once
// What a key press sends to the window's terminal when the terminal has the keyboard.

#include <optional>
#include <string>

namespace platform::ui {
class KeyDownEvent;
}

namespace vantorel::shell {

// Ctrl with a one-letter key gives that control byte (Ctrl+A = 1 … Ctrl+Z = 26); the cursor and editing
// keys give their fixed sequences (with or without Ctrl); any other key gives the text it types. None for
// a key that types nothing and has no sequence ("delete", the function keys). Alt and Shift are not read.
std::optional<std::string> key_to_terminal_bytes(const platform::ui::KeyDownEvent& event);

}  // namespace vantorel::shell
