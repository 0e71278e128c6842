/*
 * Trims text, changes its case, flattens it to one line and percent-encodes it. The trim functions
 * return views into the caller's text, which must outlive them, while the other text functions
 * build new strings.
 */
#include "vantorel_core/text/text.hpp"

#include <utf8proc.h>

#include "base/utf8.hpp"
#include "vantorel_core/text/stored_spans.hpp"

namespace vantorel_core {

// Accepts the code points with Unicode's White_Space property. The zero-width space U+200B lies
// just past the range below and does not count.
bool is_white_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
        case 0x20: case 0x85: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trim_start(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        DecodedChar c = decode_char_at(text, at);
        if (!is_white_space(c.code_point)) break;
        at += c.length;
    }
    return text.substr(at);
}

std::string_view trim_end(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0) {
        // Steps back a whole character, since white space such as U+3000 takes three bytes.
        std::size_t start = prev_char_boundary(text, end);
        if (!is_white_space(decode_char_at(text, start).code_point)) break;
        end = start;
    }
    return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

char32_t to_lower_char(char32_t code_point) {
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(code_point)));
}

// Maps one code point to one code point, yet the byte length can change: the Kelvin sign takes
// three bytes and its lower-case k one. Byte offsets into text therefore need not hold for the
// result.
std::string to_lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        DecodedChar c = decode_char_at(text, at);
        append_utf8(out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c.code_point))));
        at += c.length;
    }
    return out;
}

std::string to_upper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        DecodedChar c = decode_char_at(text, at);
        append_utf8(out, static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c.code_point))));
        at += c.length;
    }
    return out;
}

std::string single_line_label(std::string_view text) {
    const std::string plain = plain_brackets(text);
    std::string out;
    out.reserve(plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Skipping the \r turns a \r\n pair into one blank, while "a\n\nb" still gets two.
        if (plain[i] == '\r' && i + 1 < plain.size() && plain[i + 1] == '\n') ++i;
        out += plain[i] == '\n' || plain[i] == '\r' ? ' ' : plain[i];
    }
    return out;
}

// Escapes each byte that is not an ASCII letter or digit, even "-" and "_": "a-é" becomes
// "a%2D%C3%A9".
std::string percent_encode_strict(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // unsigned char keeps c >> 4 within 0 to 15 for bytes of 0x80 and up.
    for (const unsigned char c : text) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace vantorel_core
