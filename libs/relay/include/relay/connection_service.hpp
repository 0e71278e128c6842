#pragma once
// Serves one phone connection: the handshake, the one bidirectional stream the phone opens, one request read
// to its end (at most 65536 bytes), then one answer, or for a subscription the live events of one session.
// Afterwards it waits until the connection closes. Every wait is asynchronous: a waiting task holds no thread.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/p2p/endpoint.hpp"
#include "relay/connection_bounds.hpp"
#include "relay/event_bus.hpp"
#include "relay/pairing_gate.hpp"
#include "relay/request_dispatch.hpp"

namespace asio {
class io_context;
}

namespace relay {

inline constexpr std::size_t relay_request_limit = 65536;
// The answer to any request but a subscription from a phone that is not paired.
inline constexpr std::string_view relay_unpaired_text = "페어링되지 않은 기기";

// What one connection task is given. The handler and the gate outlive every task. With bounds, the task counts
// as unproven until the gate knows its phone, and is closed when the bounds say so.
struct RelayConnectionContext {
    asio::io_context* io = nullptr;
    std::shared_ptr<RelayEventBus> events;
    RelayHandler* handler = nullptr;
    RelayPairingGate* gate = nullptr;
    std::shared_ptr<RelayConnectionBounds> bounds;
};

// `done` gets success once the connection has closed after its answer or subscription, or the error that
// ended the task early ("connecting 실패: …", "accept_bi 실패: …", "요청 read 실패: …", the decoder's error,
// "응답 write 실패: …", "finish 실패: …"). The accept loop ignores it. A connection the bounds close ends with the
// error of the step it was in, naming why it was closed.
void serve_relay_connection(platform::p2p::Incoming incoming, RelayConnectionContext context,
                            platform::p2p::Handler<vantorel_core::Status> done = {});

// Forwards every event of `session_id` published after this call, one frame each, until a write fails or,
// asked before each frame, `still_admitted` says the phone may no longer be served; then finishes the send half
// (ignoring a failure) and calls `done`. Empty `still_admitted`: the phone stays admitted.
void stream_relay_events(platform::p2p::BiStream stream, asio::io_context& io, std::shared_ptr<RelayEventBus> events,
                         std::string session_id, platform::p2p::Handler<> done,
                         std::function<bool()> still_admitted = {});

}  // namespace relay
