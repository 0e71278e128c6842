/*
 * Mixes a text's length with five sampled bytes, each shifted to its own place, into one number.
 */
#include "state/text_fingerprint.hpp"

#include <cstddef>

namespace vantorel::dialogs {

namespace {

constexpr std::uint64_t kFingerprintMultiplier = 1000003;

std::uint64_t byte_at(std::string_view text, std::size_t at) {
    // Without the unsigned cast a byte above 127 could sign-extend over the higher bits.
    return static_cast<unsigned char>(text[at]);
}

}  // namespace

std::uint64_t text_fingerprint(std::string_view text) {
    const std::size_t n = text.size();
    if (n == 0) return 0;
    // For n = 8 the bytes read are 0, 4, 7, 2 and 6.
    return (static_cast<std::uint64_t>(n) * kFingerprintMultiplier) ^ (byte_at(text, 0) << 8) ^
           (byte_at(text, n / 2) << 16) ^ (byte_at(text, n - 1) << 24) ^ (byte_at(text, n / 4) << 32) ^
           (byte_at(text, 3 * n / 4) << 40);
}

}  // namespace vantorel::dialogs
