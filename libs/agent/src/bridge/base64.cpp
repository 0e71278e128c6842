/*
 * Encodes bytes as Base64 text in one pass: each whole group of three bytes becomes four
 * characters, and one or two bytes left over are padded with '=' to a full four.
 */
#include "bridge/base64.hpp"

namespace agent {

std::string encode_base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t at = 0;
    // Without the cast, a byte of 0x80 or more could be sign-extended and spoil the higher bits of
    // its group.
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

}  // namespace agent
