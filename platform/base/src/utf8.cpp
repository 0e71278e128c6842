/*
 * Measures, checks, repairs, decodes and encodes UTF-8 held in plain byte strings, addressing
 * characters by byte offset. The strict rules sit in utf8_sequence_length, on which the prefix
 * check and the repair are built. The decoder does not validate, so an offset should pass that
 * function first. The boundary helpers ask only whether a byte is a continuation byte, which finds
 * the exact character starts in valid text.
 */
#include "base/utf8.hpp"

namespace vantorel_core {

namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

// `at` must lie inside the text, since its byte is read before any length check. Leads C0 and C1
// could only begin overlong forms and those above F4 would exceed U+10FFFF, so they match no range
// and end at 0, as a lone continuation byte does.
std::size_t utf8_sequence_length(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(at);
    std::size_t left = s.size() - at;
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        return (left >= 2 && (byte(at + 1) & 0xC0) == 0x80) ? 2 : 0;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (left < 3) return 0;
        unsigned char b1 = byte(at + 1);
        if ((b1 & 0xC0) != 0x80 || (byte(at + 2) & 0xC0) != 0x80) return 0;
        if (b0 == 0xE0 && b1 < 0xA0) return 0;  // overlong
        if (b0 == 0xED && b1 >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (left < 4) return 0;
        unsigned char b1 = byte(at + 1);
        if ((b1 & 0xC0) != 0x80 || (byte(at + 2) & 0xC0) != 0x80 || (byte(at + 3) & 0xC0) != 0x80) return 0;
        if (b0 == 0xF0 && b1 < 0x90) return 0;  // overlong
        if (b0 == 0xF4 && b1 >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

std::size_t valid_utf8_prefix(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        std::size_t n = utf8_sequence_length(text, at);
        if (n == 0) break;
        at += n;
    }
    return at;
}

bool is_valid_utf8(std::string_view text) { return valid_utf8_prefix(text) == text.size(); }

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t n = utf8_sequence_length(bytes, at);
        if (n == 0) {
            // One U+FFFD stands for the whole broken run: E2 82 'x' becomes the mark and then 'x'.
            // A single bad byte grows to three, so the output can outgrow the reservation.
            out += "\xEF\xBF\xBD";
            // Skip the maximal invalid prefix: the lead byte and any continuation bytes after it.
            ++at;
            while (at < bytes.size() && is_continuation(static_cast<unsigned char>(bytes[at])) &&
                   utf8_sequence_length(bytes, at) == 0)
                ++at;
            continue;
        }
        out.append(bytes.substr(at, n));
        at += n;
    }
    return out;
}

// Strips the marker bits and joins six payload bits per continuation byte: C3 A9 gives (3 << 6) |
// 0x29 = 0xE9. The checks on `left` only keep the reads inside the text.
DecodedChar decode_char_at(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
    char32_t b0 = byte(at);
    std::size_t left = text.size() - at;
    if (b0 < 0x80 || left < 2) return {b0, 1};
    if (b0 < 0xE0) return {((b0 & 0x1F) << 6) | (byte(at + 1) & 0x3F), 2};
    if (b0 < 0xF0 || left < 4) {
        if (left < 3) return {b0, 1};
        return {((b0 & 0x0F) << 12) | ((byte(at + 1) & 0x3F) << 6) | (byte(at + 2) & 0x3F), 3};
    }
    return {((b0 & 0x07) << 18) | ((byte(at + 1) & 0x3F) << 12) | ((byte(at + 2) & 0x3F) << 6) |
                (byte(at + 3) & 0x3F),
            4};
}

// The size of `c` alone picks the length; U+20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_char_boundary(std::string_view text, std::size_t at) {
    // Both ends of the text count as boundaries, an offset past the end does not.
    if (at == 0 || at >= text.size()) return at <= text.size();
    return !is_continuation(static_cast<unsigned char>(text[at]));
}

std::size_t floor_char_boundary(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    while (at > 0 && !is_char_boundary(text, at)) --at;
    return at;
}

std::size_t ceil_char_boundary(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    while (at < text.size() && !is_char_boundary(text, at)) ++at;
    return at;
}

// From inside a character this gives the start of the one before it: in 'a' C3 A9, offset 2 floors
// to 1 and then yields 0, while offset 3 yields 1.
std::size_t prev_char_boundary(std::string_view text, std::size_t at) {
    at = floor_char_boundary(text, at);
    if (at == 0) return 0;
    return floor_char_boundary(text, at - 1);
}

std::size_t next_char_boundary(std::string_view text, std::size_t at) {
    at = floor_char_boundary(text, at);
    if (at >= text.size()) return text.size();
    return ceil_char_boundary(text, at + 1);
}

std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if (!is_continuation(static_cast<unsigned char>(c))) ++n;
    return n;
}

// Asking for more characters than there are returns the whole text.
std::string_view first_chars(std::string_view text, std::size_t n) {
    std::size_t at = 0;
    while (n > 0 && at < text.size()) {
        at = next_char_boundary(text, at);
        --n;
    }
    return text.substr(0, at);
}

// Never splits a character of valid text, so the result may be shorter than the limit, or empty
// when the first character alone exceeds it.
std::string_view cut_to_bytes(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    return text.substr(0, floor_char_boundary(text, max_bytes));
}

}  // namespace vantorel_core
