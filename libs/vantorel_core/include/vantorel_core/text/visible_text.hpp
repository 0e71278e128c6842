#pragma once
// Whether a text shows anything when drawn, for views that put a placeholder in place of a blank title; and
// (from base/shown_text.hpp) the one way outside text is drawn for a person to tell what it is.

#include <string_view>

#include "base/shown_text.hpp"

namespace vantorel_core {

// Whether the text has a character that shows: anything but white space, control and format characters
// (NUL, ZERO WIDTH JOINER, the byte order mark, …), separators, surrogates, unassigned code points and the
// letters that draw nothing (the Hangul fillers, the blank Braille pattern). A byte that is not UTF-8 shows
// (as a replacement character).
bool has_visible_char(std::string_view text);

}  // namespace vantorel_core
