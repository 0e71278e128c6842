#pragma once
// A phone for tests. It owns a node key, an io_context run by two threads and an endpoint on 127.0.0.1, and
// offers blocking calls that open one connection per request, as a real phone does. Every wait is bounded
// generously (a minute) so that a hang fails the test instead of stalling it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/p2p/endpoint.hpp"
#include "relay/messages.hpp"

namespace testing_support {

// The phone's side of the wire format.
std::string encode_relay_request(const relay::RelayRequest& request);
std::optional<relay::RelayResponse> decode_relay_response(const std::string& bytes);
std::optional<relay::RelayEvent> decode_relay_event(const std::string& bytes);

// Where a relay node listens.
struct RelayNodeAddress {
    platform::p2p::SocketAddress address;
    platform::p2p::NodeId node_id{};
};

// What came back on the stream of one request.
struct RelayReply {
    std::string connect_error;  // the handshake failed
    bool stream_failed = false; // the stream or connection ended without a clean end of the answer
    std::string bytes;          // what was read up to the end (or the failure)
    std::optional<relay::RelayResponse> answer() const { return decode_relay_response(bytes); }
};

class FakePhone {
public:
    // `local_ip` is the loopback address the phone sends from (any of 127.0.0.0/8).
    explicit FakePhone(platform::p2p::SecretKey key = platform::p2p::generate_secret_key(),
                       std::string local_ip = "127.0.0.1");
    ~FakePhone();
    FakePhone(const FakePhone&) = delete;
    FakePhone& operator=(const FakePhone&) = delete;

    platform::p2p::NodeId id() const;

    // One connection, one stream: the bytes written (and the send half finished unless told otherwise), the
    // stream read to its end, then the connection closed by the phone.
    RelayReply exchange(const RelayNodeAddress& node, const std::string& bytes, bool finish = true);
    RelayReply request(const RelayNodeAddress& node, const relay::RelayRequest& request) {
        return exchange(node, encode_relay_request(request));
    }

    // A connection kept open by the test, for cases that look at one step at a time.
    class Session {
    public:
        ~Session();
        bool ok() const { return connection_ != nullptr; }
        const std::string& error() const { return error_; }
        // Opens a stream; false when that failed. The open of a stream the node does not grant yet is left
        // pending: `stream_granted` tells whether it has completed.
        bool open_stream();
        void open_stream_pending();
        bool stream_granted(std::chrono::milliseconds wait);
        bool write(const std::string& bytes, bool finish);
        RelayReply read_to_end();
        // The next event frame of a subscription; none at the end of the stream or after `wait`.
        std::optional<relay::RelayEvent> next_event(std::chrono::milliseconds wait = std::chrono::seconds(60));
        // True once the stream has ended (after the frames read so far), within `wait`.
        bool stream_ended(std::chrono::milliseconds wait = std::chrono::seconds(60));
        // Waits until the connection is closed (by either side or the idle time-out).
        bool wait_closed(std::chrono::milliseconds wait = std::chrono::seconds(60));
        void close();

    private:
        friend class FakePhone;
        struct State;
        std::shared_ptr<State> state_;
        std::shared_ptr<platform::p2p::Connection> connection_;
        std::string error_;
    };

    std::unique_ptr<Session> connect(const RelayNodeAddress& node);

private:
    struct Runtime;
    std::unique_ptr<Runtime> runtime_;
};

}  // namespace testing_support
