#pragma once
// Whether a text shows anything when drawn, for views that put a placeholder in place of a blank title, and
// the one way outside text (a command, a path, a file name, a tool's output) is drawn for a person to tell
// what it is.

#include <cstdint>
#include <string>
#include <string_view>

namespace vantorel_core {

// Whether the text has a character that shows: anything but white space, control and format characters
// (NUL, ZERO WIDTH JOINER, the byte order mark, …), separators, surrogates, unassigned code points and the
// letters that draw nothing (the Hangul fillers, the blank Braille pattern). A byte that is not UTF-8 shows
// (as a replacement character).
bool has_visible_char(std::string_view text);

enum class LineBreaks : std::uint8_t { Picture, Keep };

// The text as it is drawn for a person to identify or approve it, so that it reads in the order it runs and
// hides nothing: bytes that are not UTF-8 as U+FFFD; control characters as the symbols that picture them (a
// line feed as "␊"; with LineBreaks::Keep a line feed stays a line break and a tab a tab); the marks that turn text direction around
// (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069), the C1 controls, the line and paragraph separators
// and the characters that draw nothing (U+200B, U+2060-U+2064, U+FEFF, the soft hyphen, the Hangul fillers,
// …) as "[U+202E]". Right-to-left letters and the joiners that emoji and scripts are built with stay as
// they are. Only for drawing: what runs or is sent keeps its own bytes.
std::string shown_text(std::string_view text, LineBreaks line_breaks = LineBreaks::Picture);
// Whether shown_text would give the text back unchanged (checked without building anything, for views drawn
// on every frame).
bool shows_as_is(std::string_view text, LineBreaks line_breaks = LineBreaks::Picture);

}  // namespace vantorel_core
