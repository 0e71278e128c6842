#pragma once
// What a key press sends to the window's terminal when the terminal has the keyboard.

#include <functional>
#include <optional>
#include <string>

#include "terminal/keys.hpp"

namespace platform::ui {
class KeyDownEvent;
}

namespace vantorel::shell {

// The bytes of a cursor key, Home or End in the modes the program in the terminal switched on (the
// session's TerminalSession::key_bytes); empty when they cannot be had.
using TerminalKeyEncoder = std::function<std::string(terminal::TerminalKey, terminal::KeyModifiers)>;

// Ctrl with a one-letter key gives that control byte (Ctrl+A = 1 … Ctrl+Z = 26). The cursor keys, Home
// and End give what `encode` gives for them with their Shift, Alt and Ctrl (ESC [ A, or ESC O A while the
// program asked for application cursor keys; ESC [ 1 ; 5 A with Ctrl), or the plain CSI form when it
// gives nothing. Tab, Enter, Space, Escape and Backspace give their fixed bytes; any other key gives the
// text it types. None for a key that types nothing and has no sequence ("delete", the function keys).
std::optional<std::string> key_to_terminal_bytes(const platform::ui::KeyDownEvent& event,
                                                 const TerminalKeyEncoder& encode);

}  // namespace vantorel::shell
