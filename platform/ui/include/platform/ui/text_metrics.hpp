#pragma once
// Metrics of the faces text is drawn in, for a layout that needs them before its text is laid out.

#include <string_view>

namespace platform::ui {

// The advance of one character of the monospace face at `font_size` px, as a text in that face is laid
// out: the width of a cell of a character grid.
float monospace_advance(float font_size);

// The width of a short text on one line in the sans face at `font_size` px, as a window lays it out.
float sans_text_width(std::string_view text, float font_size);

// The first character of a text as a reader sees it (a grapheme: a letter with its marks, an emoji with its
// modifiers); empty for an empty text.
std::string_view first_grapheme(std::string_view text);

}  // namespace platform::ui
