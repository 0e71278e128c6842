#pragma once
// The relay node's QUIC endpoint: bound with the node's key and the one application protocol phones speak,
// validating every peer's address with a Retry before its handshake takes state, and the loop that hands every
// incoming connection attempt to a connection task of its own.

#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "platform/p2p/endpoint.hpp"
#include "relay/connection_service.hpp"

namespace relay {

inline constexpr std::string_view relay_alpn = "vantorel/relay/1";

struct RelayEndpointOptions {
    std::vector<platform::p2p::SocketAddress> bind_addresses;  // empty: the endpoint's default addresses
    std::chrono::milliseconds idle_timeout{30'000};
};

// The bound endpoint, or an error "QUIC 엔드포인트 바인드 실패: <cause>".
vantorel_core::Result<std::shared_ptr<platform::p2p::Endpoint>> bind_relay_endpoint(
    asio::io_context& io, const platform::p2p::SecretKey& key, const RelayEndpointOptions& options = {});

// Starts a connection task for every attempt as soon as it arrives (the task asks the gate once its phone's key
// is known and again once the request is read). The connections of unknown peers are bounded by the
// context's bounds, or by the default RelayConnectionLimits when it has none; `done` runs once the endpoint
// yields no more attempts.
void accept_relay_connections(std::shared_ptr<platform::p2p::Endpoint> endpoint, RelayConnectionContext context,
                              platform::p2p::Handler<> done = {});

}  // namespace relay
