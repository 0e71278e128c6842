#pragma once
// Text helpers shared by the stores and the window state. Texts are UTF-8 (the character helpers are in
// base/utf8.hpp); "white space" is the Unicode White_Space property.

#include <string>
#include <string_view>

namespace vantorel_core {

// True for the 25 code points of the Unicode White_Space property.
bool is_white_space(char32_t c);

// Removes White_Space characters from both ends (or one end).
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// Lower-case mapping of every character (Unicode simple lower-case mapping).
std::string to_lower(std::string_view text);
// The same mapping for one character.
char32_t to_lower_char(char32_t code_point);
// Upper-case mapping of every character (Unicode simple upper-case mapping).
std::string to_upper(std::string_view text);
// One byte with only A to Z mapped to a to z: for protocol words, headers and suffixes compared without case.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A text as one line of a label: every line break becomes a space, and the conversation's span markers
// "⟦" and "⟧" become "[" and "]", so that what a command holds is never read as the conversation's own
// structure (a second card, a result) once it stands in a message.
std::string single_line_label(std::string_view text);

// The bytes of `text` as one URL query value: every byte but an ASCII letter or digit as %XX (upper-case hex).
std::string percent_encode_strict(std::string_view text);

}  // namespace vantorel_core
