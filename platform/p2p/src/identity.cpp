#include "platform/p2p/identity.hpp"

#include <sodium.h>

#include <cstdlib>

namespace platform::p2p {
namespace {

void ensure_sodium() {
    // sodium_init is safe to call repeatedly and from several threads; it fails only when the system's
    // random source cannot be opened, and then no key may be made at all.
    if (sodium_init() < 0) std::abort();
}

}  // namespace

SecretKey generate_secret_key() {
    ensure_sodium();
    SecretKey key;
    randombytes_buf(key.data(), key.size());
    return key;
}

NodeId node_id_of(const SecretKey& key) {
    ensure_sodium();
    NodeId id;
    std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> expanded;
    crypto_sign_seed_keypair(id.data(), expanded.data(), key.data());
    sodium_memzero(expanded.data(), expanded.size());
    return id;
}

std::string node_id_text(const NodeId& id) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (auto byte : id) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0xf]);
    }
    return text;
}

std::optional<NodeId> parse_node_id(std::string_view text) {
    if (text.size() != 64) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    NodeId id;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const int high = nibble(text[2 * i]), low = nibble(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        id[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return id;
}

}  // namespace platform::p2p
