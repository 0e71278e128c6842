#pragma once
// Which key presses type text. The written keystrokes of the headless back end take their text from it,
// and a window uses it to know whether the platform can still send text for a key press it has seen.

#include <string>

#include "platform/ui/events.hpp"

namespace platform::ui {

// The text `key` types with `modifiers` held: a printable key its character ("a", "shift-a" → "A"), "space"
// a blank, a key named by a character outside ASCII that character ("ㅎ", "é"); "" for every key that types
// nothing: a named or function key, one held with control or the platform key.
std::string text_typed_by(const std::string& key, const Modifiers& modifiers);

}  // namespace platform::ui
