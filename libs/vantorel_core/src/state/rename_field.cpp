/*
 * Counts what a file name may not hold: control characters, certain punctuation (path separators
 * among it) and bytes with no usable UTF-8 sequence.
 */
#include "vantorel_core/state/rename_field.hpp"

#include "base/utf8.hpp"

namespace vantorel_core {

namespace {

constexpr std::string_view kRefusedCharacters = "\"*/:<>?\\|";

bool is_refused_character(char32_t c) {
    if (c < 32 || (c >= 127 && c <= 159)) return true;
    // The range check precedes the narrowing cast: without it U+013A would shrink to 0x3A, a
    // colon, and be refused.
    return c < 128 && kRefusedCharacters.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::size_t count_refused_in_file_name(std::string_view text) {
    std::size_t refused = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8_sequence_length(text, at);
        if (length == 0) {
            ++refused;
            ++at;
            continue;
        }
        if (is_refused_character(decode_char_at(text, at).code_point)) ++refused;
        at += length;
    }
    return refused;
}

}  // namespace vantorel_core
