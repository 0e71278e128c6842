#include "relay/relay_endpoint.hpp"

#include <string>
#include <utility>

namespace relay {

using platform::p2p::Endpoint;
using platform::p2p::Handler;
using platform::p2p::Incoming;

vantorel_core::Result<std::shared_ptr<Endpoint>> bind_relay_endpoint(asio::io_context& io,
                                                                     const platform::p2p::SecretKey& key,
                                                                     const RelayEndpointOptions& options) {
    platform::p2p::EndpointConfig config;
    config.secret_key = key;
    config.alpn_protocols = {std::string(relay_alpn)};
    config.bind_addresses = options.bind_addresses;
    config.idle_timeout = options.idle_timeout;
    // One request per connection: a second stream of the same phone waits until this one's connection closes.
    config.max_incoming_bidi_streams = 1;
    // Anyone may send Initial packets to a node: only a peer that answers from its own address gets a
    // handshake, so a flood of Initials that never finish holds no state and pushes no phone's handshake out.
    config.validate_addresses = true;
    auto bound = Endpoint::bind(io, std::move(config));
    if (!bound) return vantorel_core::Error{"QUIC 엔드포인트 바인드 실패: " + bound.error().message};
    return bound;
}

namespace {

void accept_next(std::shared_ptr<Endpoint> endpoint, RelayConnectionContext context, Handler<> done) {
    Endpoint& source = *endpoint;
    source.accept([endpoint = std::move(endpoint), context = std::move(context),
                   done = std::move(done)](std::optional<Incoming> incoming) mutable {
        if (!incoming) {
            context.events.reset();
            if (done) done();
            return;
        }
        serve_relay_connection(std::move(*incoming), context);
        accept_next(std::move(endpoint), std::move(context), std::move(done));
    });
}

}  // namespace

void accept_relay_connections(std::shared_ptr<Endpoint> endpoint, RelayConnectionContext context, Handler<> done) {
    if (!context.bounds) context.bounds = std::make_shared<RelayConnectionBounds>();
    accept_next(std::move(endpoint), std::move(context), std::move(done));
}

}  // namespace relay
