#pragma once
// The program's one Base64 codec (RFC 4648): the standard alphabet with padding for encoding, and the
// URL-safe alphabet without padding, decoded strictly, for the payload of access tokens.

#include <optional>
#include <string>
#include <string_view>

namespace vantorel_core {

// Standard alphabet ('+', '/'), '=' padding, no line breaks.
std::string encode_base64(std::string_view bytes);

// URL-safe alphabet ('-', '_') without padding. Fails on '=' anywhere, any other character, a length that
// leaves one spare character, or non-zero spare bits in the last character.
std::optional<std::string> decode_base64url_unpadded(std::string_view text);

}  // namespace vantorel_core
