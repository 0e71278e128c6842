#pragma once
// Standard Base64 (RFC 4648: A–Z, a–z, 0–9, '+', '/', '=' padding, no line breaks).

#include <string>
#include <string_view>

namespace agent {

std::string encode_base64(std::string_view bytes);

}  // namespace agent
