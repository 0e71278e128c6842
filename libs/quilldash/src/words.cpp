/*
 * Scans UTF-8 text once, character by character, and cuts it at Unicode white space. The pieces
 * are views into the caller's text, which must outlive them.
 */
#include "words.hpp"

#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"

namespace quilldash::detail {

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    std::size_t start = std::string_view::npos;
    while (at < text.size()) {
        vantorel_core::DecodedChar c = vantorel_core::decode_char_at(text, at);
        // A reported length of 0 still moves on one byte, or the loop would never end.
        const std::size_t length = c.length == 0 ? 1 : c.length;
        if (vantorel_core::is_white_space(c.code_point)) {
            if (start != std::string_view::npos) words.push_back(text.substr(start, at - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = at;
        }
        at += length;
    }
    // The last word has no white space after it to close it.
    if (start != std::string_view::npos) words.push_back(text.substr(start, std::min(at, text.size()) - start));
    return words;
}

}  // namespace quilldash::detail
