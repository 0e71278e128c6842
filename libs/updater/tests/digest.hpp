#pragma once
// The SHA-256 of test bytes as lower-case hex, computed apart from the code under test.

#include <openssl/sha.h>

#include <string>
#include <string_view>

namespace updater::test {

inline std::string sha256_of(std::string_view bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : digest) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0f];
    }
    return hex;
}

}  // namespace updater::test
