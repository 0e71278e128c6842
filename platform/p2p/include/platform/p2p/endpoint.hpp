#pragma once
// A QUIC endpoint whose peers are known by their Ed25519 keys: one UDP socket per bound address, connections
// chosen by application protocol, bidirectional streams. Both ends prove their keys in the TLS 1.3 handshake
// (a self-signed certificate made from the node key); no certificate authority, no session tickets, no 0-RTT.
// Every wait is asynchronous on the io_context the caller hands in: a waiting connection holds no thread.
// Completions run on that io_context, never inside the call that started the wait.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "platform/p2p/identity.hpp"

namespace asio {
class io_context;
}

namespace platform::p2p {

using vantorel_core::Error;
using vantorel_core::Result;
using vantorel_core::Status;

// A move-only completion handler (Asio's coroutine handlers cannot be copied).
template <class... Args>
class Handler {
public:
    Handler() = default;
    template <class F>
    Handler(F f) : impl_(std::make_unique<Model<F>>(std::move(f))) {}
    explicit operator bool() const { return impl_ != nullptr; }
    void operator()(Args... args) {
        auto impl = std::move(impl_);
        impl->call(std::forward<Args>(args)...);
    }

private:
    struct Concept {
        virtual ~Concept() = default;
        virtual void call(Args... args) = 0;
    };
    template <class F>
    struct Model final : Concept {
        explicit Model(F f) : f(std::move(f)) {}
        void call(Args... args) override { f(std::forward<Args>(args)...); }
        F f;
    };
    std::unique_ptr<Concept> impl_;
};

struct SocketAddress {
    std::string ip;  // "127.0.0.1", "::1", ...
    std::uint16_t port = 0;
    std::string text() const;  // "127.0.0.1:5000", "[::1]:5000"
};

enum class LogLevel { Error, Warn, Info, Debug };
// Where the endpoint's log lines go, under the target `log_target`; none: nowhere.
using LogSink = std::function<void(LogLevel level, std::string_view target, std::string_view message)>;
inline constexpr std::string_view log_target = "p2p";

struct EndpointConfig {
    SecretKey secret_key{};
    // Accepted application protocols of incoming connections; a client offering none of them fails.
    std::vector<std::string> alpn_protocols;
    // Empty: the wildcard addresses of IPv4 and IPv6 on one ephemeral port each.
    std::vector<SocketAddress> bind_addresses;
    std::chrono::milliseconds idle_timeout{30'000};
    std::chrono::milliseconds handshake_timeout{10'000};
    std::uint64_t max_data = 16u << 20;        // connection receive window
    std::uint64_t max_stream_data = 8u << 20;  // per-stream receive window
    // Bidirectional streams a peer may open on one connection, never raised while it lives.
    std::uint64_t max_incoming_bidi_streams = 1;
    // Address validation: a client's first Initial packet is answered with a Retry carrying a token bound to
    // the client's address, and a connection takes state only once an Initial comes back with a valid token.
    // A peer that floods Initial packets from addresses it does not read (or never answers) then costs one
    // small stateless packet each and holds no handshake, whatever its address. Costs one round trip more
    // per connection.
    bool validate_addresses = false;
    // How long a Retry token stays valid.
    std::chrono::milliseconds retry_token_lifetime{10'000};
    LogSink log;
};

// Another X.509 certificate and key to present instead of the node key (PEM texts); for peers that must be
// turned away.
struct ForeignCredential {
    std::string certificate_pem;
    std::string key_pem;
};

struct ConnectOptions {
    SocketAddress address;
    NodeId expected_node_id{};
    std::string alpn;
    enum class ClientAuth { NodeKey, None, Foreign };
    ClientAuth auth = ClientAuth::NodeKey;
    ForeignCredential foreign;  // ClientAuth::Foreign
};

class ConnectionCore;
class EndpointCore;

// One direction pair of a bidirectional stream. Operations on one stream are meant to be used one at a time
// per direction (one read and one write outstanding).
class BiStream {
public:
    BiStream(std::shared_ptr<ConnectionCore> core, std::int64_t id) : core_(std::move(core)), id_(id) {}
    std::int64_t id() const { return id_; }

    // The whole receive half up to its end; more than `limit` bytes is an error.
    void read_to_end(std::size_t limit, Handler<Result<std::string>> done);
    // The next bytes as they arrive; none at the end of the stream.
    void read_some(Handler<Result<std::optional<std::string>>> done);
    // Completes once every byte has been handed to the transport (it is kept until acknowledged).
    void write_all(std::string bytes, Handler<Status> done);
    // Marks the end of the send half; fails when it was already finished or reset.
    void finish(Handler<Status> done);

private:
    std::shared_ptr<ConnectionCore> core_;
    std::int64_t id_;
};

// An established connection. Dropping it closes the connection if it is still open; the peer sees the close.
class Connection {
public:
    explicit Connection(std::shared_ptr<ConnectionCore> core) : core_(std::move(core)) {}
    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&& other) noexcept;
    ~Connection();

    NodeId remote_node_id() const;
    std::string alpn() const;
    // The first bidirectional stream the peer opens that was not taken yet.
    void accept_bi(Handler<Result<BiStream>> done);
    // Waits while the peer grants no further stream.
    void open_bi(Handler<Result<BiStream>> done);
    // Completes with the reason once the connection is closed, by either side or by the idle time-out.
    void closed(Handler<std::string> done);
    void close();

private:
    std::shared_ptr<ConnectionCore> core_;
};

// Closes one connection, at whatever stage it is (during its handshake or after), from any thread; does
// nothing once the connection is closed or gone. It does not keep the connection alive.
class ConnectionCloser {
public:
    ConnectionCloser() = default;
    explicit ConnectionCloser(std::weak_ptr<ConnectionCore> core) : core_(std::move(core)) {}
    void close(const std::string& reason) const;

private:
    std::weak_ptr<ConnectionCore> core_;
};

// A connection attempt whose handshake is still under way.
class Incoming {
public:
    explicit Incoming(std::shared_ptr<ConnectionCore> core) : core_(std::move(core)) {}
    Incoming(Incoming&&) noexcept = default;
    Incoming& operator=(Incoming&& other) noexcept;
    ~Incoming();  // an attempt dropped unanswered is closed

    // The address the attempt's datagrams come from.
    SocketAddress remote_address() const;
    // A closer for this attempt and for the connection it becomes.
    ConnectionCloser closer() const;
    void handshake(Handler<Result<Connection>> done);

private:
    std::shared_ptr<ConnectionCore> core_;
};

class Endpoint {
public:
    // Binds every address of the configuration; the error text names the address and the cause.
    static Result<std::shared_ptr<Endpoint>> bind(asio::io_context& io, EndpointConfig config);
    explicit Endpoint(std::shared_ptr<EndpointCore> core) : core_(std::move(core)) {}
    ~Endpoint();  // closes

    NodeId node_id() const;
    std::vector<SocketAddress> local_addresses() const;
    // The next incoming connection attempt; none once the endpoint is closed.
    void accept(Handler<std::optional<Incoming>> done);
    void connect(ConnectOptions options, Handler<Result<Connection>> done);
    // Closes every connection and socket and ends the stream of incoming attempts.
    void close();

private:
    std::shared_ptr<EndpointCore> core_;
};

}  // namespace platform::p2p
