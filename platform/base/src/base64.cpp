/*
 * Turns bytes into padded Base64 text, and strict unpadded URL-safe text back into bytes. The two
 * functions keep no state between calls and are not inverses: the decoder refuses encoder output
 * that holds '+', '/' or '='.
 */
#include "base/base64.hpp"

#include <cstdint>

namespace vantorel_core {

std::string encode_base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each started group of three bytes takes four characters: 4 bytes reserve (4 + 2) / 3 * 4 =
    // 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t at = 0;
    // Where char is signed, a byte such as 0xFF would otherwise sign-extend and overwrite the
    // group's higher bits.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (; at + 3 <= bytes.size(); at += 3) {
        unsigned group = (byte(at) << 16) | (byte(at + 1) << 8) | byte(at + 2);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += kAlphabet[group & 63];
    }
    std::size_t left = bytes.size() - at;
    if (left == 1) {
        unsigned group = byte(at) << 16;
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += "==";
    } else if (left == 2) {
        unsigned group = (byte(at) << 16) | (byte(at + 1) << 8);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::string> decode_base64url_unpadded(std::string_view text) {
    // One spare character carries 6 bits, too few for a byte; empty text passes and decodes to an
    // empty string.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t accumulator = 0;
    int bits = 0;
    for (char c : text) {
        std::uint32_t value;
        if (c >= 'A' && c <= 'Z') value = static_cast<std::uint32_t>(c - 'A');
        else if (c >= 'a' && c <= 'z') value = static_cast<std::uint32_t>(c - 'a' + 26);
        else if (c >= '0' && c <= '9') value = static_cast<std::uint32_t>(c - '0' + 52);
        else if (c == '-') value = 62;
        else if (c == '_') value = 63;
        else return std::nullopt;
        accumulator = ((accumulator << 6) | value) & 0xFFFFFFu;
        bits += 6;
        if (bits >= 8) {
            // At most 6 bits stay pending: "TQ" gives 19 and 16, so 12 bits yield 'M' and leave 4
            // zero bits.
            bits -= 8;
            out += static_cast<char>((accumulator >> bits) & 0xFF);
        }
    }
    // The spare bits of the last character must be zero.
    if (bits > 0 && (accumulator & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

}  // namespace vantorel_core
