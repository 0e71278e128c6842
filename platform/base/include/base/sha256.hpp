#pragma once
// The program's one SHA-256 digest, written as 64 lower-case hex digits (OpenSSL's EVP digest).

#include <string>
#include <string_view>

namespace vantorel_core {

std::string sha256_hex(std::string_view bytes);

}  // namespace vantorel_core
