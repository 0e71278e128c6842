#pragma once
// Text helpers shared by the stores and the window state. Texts are UTF-8; positions are byte
// offsets on character boundaries; "white space" is the Unicode White_Space property.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantorel_core {

// True for the 25 code points of the Unicode White_Space property.
bool is_white_space(char32_t c);

// Removes White_Space characters from both ends (or one end).
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

bool is_valid_utf8(std::string_view text);
// The length of the longest prefix that is valid UTF-8.
std::size_t valid_utf8_prefix(std::string_view text);
// Replaces each invalid sequence with U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// Decodes the character at byte offset `at` (which must be a boundary of valid UTF-8) and
// returns it with its length in bytes.
struct DecodedChar {
    char32_t code_point;
    std::size_t length;
};
DecodedChar decode_char_at(std::string_view text, std::size_t at);
void append_utf8(std::string& out, char32_t code_point);

bool is_char_boundary(std::string_view text, std::size_t at);
// The nearest character boundary at or before / at or after `at`, clamped to the text length.
std::size_t floor_char_boundary(std::string_view text, std::size_t at);
std::size_t ceil_char_boundary(std::string_view text, std::size_t at);
// The boundary before / after the character around `at`.
std::size_t prev_char_boundary(std::string_view text, std::size_t at);
std::size_t next_char_boundary(std::string_view text, std::size_t at);

std::size_t char_count(std::string_view text);
// The first `n` characters (all of the text when it has fewer).
std::string_view first_chars(std::string_view text, std::size_t n);
// The longest prefix of at most `max_bytes` bytes that ends on a character boundary.
std::string_view cut_to_bytes(std::string_view text, std::size_t max_bytes);

// Lower-case mapping of every character (Unicode simple lower-case mapping).
std::string to_lower(std::string_view text);

}  // namespace vantorel_core
