/*
 * Hashes a byte string with OpenSSL's one-call SHA-256 digest and spells the result in lowercase
 * hex, high nibble first, so a digest byte 0xBA becomes "ba".
 */
#include "base/sha256.hpp"

#include <openssl/evp.h>

namespace vantorel_core {

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 0x0f]);
    }
    return hex;
}

}  // namespace vantorel_core
