#pragma once
// Node identities: an Ed25519 secret seed (RFC 8032) and its public key, which is the node id.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::p2p {

using SecretKey = std::array<std::uint8_t, 32>;  // the RFC 8032 secret seed
using NodeId = std::array<std::uint8_t, 32>;     // the Ed25519 public key

// A new key from the system's secure random generator.
SecretKey generate_secret_key();
NodeId node_id_of(const SecretKey& key);
// 64 lower-case hexadecimal characters, two per byte in byte order.
std::string node_id_text(const NodeId& id);
// The inverse of node_id_text (either case accepted); none for anything else.
std::optional<NodeId> parse_node_id(std::string_view text);

}  // namespace platform::p2p
