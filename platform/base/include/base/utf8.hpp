#pragma once
// UTF-8 helpers for every layer. Positions are byte offsets on character boundaries.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantorel_core {

// The length of the well-formed UTF-8 sequence that starts at byte offset `at` (below the text's
// size), or 0 when the bytes there are not one (overlong forms, surrogates and values above U+10FFFF
// are not).
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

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

}  // namespace vantorel_core
