/*
 * Owns the UDP sockets and sorts each received datagram to a connection by its destination
 * connection id, creating a server connection when an unknown id opens one. Receiving runs on the
 * endpoint's strand and each datagram is then posted to its connection's strand. The mutex guards
 * what several threads touch: the routes, the live connections, the attempts not yet accepted, the
 * waiting accepts and the closed flag. Handlers are posted rather than called, so none runs under
 * that lock. bind_sockets must succeed before start, and the socket lists stay unchanged
 * afterwards, which lets other threads read them without the lock.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <asio/bind_executor.hpp>
#include <asio/ip/v6_only.hpp>
#include <asio/post.hpp>

#include <ngtcp2/ngtcp2_crypto.h>
#include <sodium.h>

#include <algorithm>

#include "cores.hpp"

namespace platform::p2p {
namespace {

// Larger than any UDP payload, so a datagram is never cut short.
constexpr std::size_t receive_buffer = 65536;
// Short headers do not carry the length of their connection id, so the decoder has to be told. It
// must equal the length of the ids this endpoint hands out, or lookups in routes_ would miss.
constexpr std::size_t short_header_cid_length = 18;
constexpr int socket_buffer_bytes = 4 << 20;  // room for a burst of a whole congestion window

}  // namespace

EndpointCore::EndpointCore(asio::io_context& io, EndpointConfig config)
    : io_(io), config_(std::move(config)), strand_(asio::make_strand(io)) {}

// on_datagram logs while it holds mutex_, so the configured function must not call back into
// accept, connect or close.
void EndpointCore::log(LogLevel level, std::string_view message) const {
    if (config_.log) config_.log(level, log_target, message);
}

// Stops at the first failure. Sockets, local endpoints, buffers and senders grow together, so one
// index names the same socket in all four.
Status EndpointCore::bind_sockets() {
    node_id_ = node_id_of(config_.secret_key);
    randombytes_buf(retry_secret_.data(), retry_secret_.size());
    auto credential = node_credential(config_.secret_key, ConnectionCore::peer_check);
    if (!credential) return Status(Error{credential.error().message});
    credential_ = credential.value();

    std::vector<SocketAddress> addresses = config_.bind_addresses;
    // Port 0 lets the system choose, separately for each family, so the IPv4 and IPv6 ports can
    // differ.
    if (addresses.empty()) addresses = {{"0.0.0.0", 0}, {"::", 0}};
    for (const auto& address : addresses) {
        asio::error_code error;
        const auto ip = asio::ip::make_address(address.ip, error);
        if (error) return Status(Error{address.text() + ": " + error.message()});
        UdpEndpoint local(ip, address.port);
        auto socket = std::make_unique<asio::ip::udp::socket>(io_);
        // Opened close-on-exec here (asio would not), so no child program ever holds the node's sockets.
        const int descriptor = ::socket(local.protocol().family(), SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
        // The socket object owns the descriptor only after a successful assign, so a failed one is
        // closed by hand.
        if (descriptor < 0)
            error = asio::error_code(errno, asio::system_category());
        else if (socket->assign(local.protocol(), descriptor, error); error)
            ::close(descriptor);
        // Keeps the IPv6 socket from also claiming IPv4, so both families can bind the same port.
        // It has to be set before bind.
        if (!error && ip.is_v6()) socket->set_option(asio::ip::v6_only(true), error);
        if (!error) socket->bind(local, error);
        if (error) return Status(Error{address.text() + ": " + error.message()});
        asio::error_code ignored;
        // The kernel may cap or refuse these sizes; the socket works without them, so errors are
        // ignored.
        socket->set_option(asio::socket_base::receive_buffer_size(socket_buffer_bytes), ignored);
        socket->set_option(asio::socket_base::send_buffer_size(socket_buffer_bytes), ignored);
        // Read back after bind, so a requested port 0 is replaced by the real one.
        locals_.push_back(socket->local_endpoint(ignored));
        sockets_.push_back(std::move(socket));
        buffers_.emplace_back(receive_buffer);
        senders_.emplace_back();
    }
    for (const auto& local : locals_) log(LogLevel::Debug, "bound " + local.address().to_string() + ":" + std::to_string(local.port()));
    return Status();
}

// Needs a shared owner for shared_from_this, so it cannot be part of the constructor.
void EndpointCore::start() {
    for (std::size_t i = 0; i < sockets_.size(); ++i)
        asio::post(strand_, [self = shared_from_this(), i] { self->receive(i); });
}

std::vector<SocketAddress> EndpointCore::local_addresses() const {
    std::vector<SocketAddress> out;
    for (const auto& local : locals_) out.push_back({local.address().to_string(), local.port()});
    return out;
}

// Keeps one receive outstanding per socket: the next is started only after the current datagram
// has been handled, because both use the same buffer and sender slot. The chain ends once closed_
// is set or the receive is cancelled; other errors only skip a turn.
void EndpointCore::receive(std::size_t socket) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
    }
    sockets_[socket]->async_receive_from(
        asio::buffer(buffers_[socket]), senders_[socket],
        asio::bind_executor(strand_, [self = shared_from_this(), socket](const asio::error_code& error, std::size_t n) {
            if (error == asio::error::operation_aborted) return;
            if (!error) self->on_datagram(socket, n);
            self->receive(socket);
        }));
}

// Finds or creates the connection under the lock, then passes on the datagram and wakes a waiting
// accept after releasing it.
void EndpointCore::on_datagram(std::size_t socket, std::size_t length) {
    const std::uint8_t* data = buffers_[socket].data();
    const UdpEndpoint from = senders_[socket];
    ngtcp2_version_cid ids{};
    // What cannot be decoded, or would call for version negotiation, is dropped without a reply.
    if (ngtcp2_pkt_decode_version_cid(&ids, data, length, short_header_cid_length) != 0) return;
    const std::string key = cid_key(ids.dcid, ids.dcidlen);

    std::shared_ptr<ConnectionCore> target;
    Handler<std::optional<Incoming>> waiter;
    {
        std::lock_guard lock(mutex_);
        // Known ids are still routed after the endpoint is closed, so connections that are ending
        // keep receiving; only new attempts stop.
        if (auto it = routes_.find(key); it != routes_.end()) {
            target = it->second;
        } else if (!closed_) {
            ngtcp2_pkt_hd header;
            // Only a packet that can open a connection passes; anything else with an unknown id is
            // dropped.
            if (ngtcp2_accept(&header, data, length) != 0) return;
            std::optional<ngtcp2_cid> validated;
            if (config_.validate_addresses) {
                validated = validate_address(socket, from, header);
                if (!validated) return;
            }
            auto attempt = std::make_shared<ConnectionCore>(shared_from_this(), ConnectionCore::Side::Server, socket, from);
            // Runs with mutex_ held, and the mutex is not recursive, so start_server must not call
            // route, unroute or forget. The ids are entered by the loop below instead.
            if (auto started = attempt->start_server(header, validated); !started) {
                log(LogLevel::Debug, "incoming attempt refused: " + started.error().message);
                return;
            }
            for (const auto& cid : attempt->route_keys()) routes_[cid] = attempt;
            live_.push_back(attempt);
            target = attempt;
            // An attempt goes either to the longest waiting accept or into pending_, never both.
            // live_ holds it in either case.
            if (!accept_waiters_.empty()) {
                waiter = std::move(accept_waiters_.front());
                accept_waiters_.pop_front();
            } else {
                pending_.push_back(attempt);
            }
        }
    }
    if (!target) return;
    // The receive buffer is reused as soon as this method returns, while the connection reads the
    // bytes later on its own strand.
    std::vector<std::uint8_t> copy(data, data + length);
    asio::post(target->strand(), [target, copy = std::move(copy), from]() mutable {
        target->on_datagram(std::move(copy), from);
    });
    if (waiter) {
        asio::post(io_, [waiter = std::move(waiter), target]() mutable { waiter(std::optional<Incoming>(Incoming(target))); });
    }
}

// A first Initial without a token is answered with a Retry carrying a fresh id and a token. The
// client then sends a new Initial to that id with the token, which yields the original id and lets
// on_datagram create the connection.
std::optional<ngtcp2_cid> EndpointCore::validate_address(std::size_t socket, const UdpEndpoint& from,
                                                         const ngtcp2_pkt_hd& header) {
    const auto* address = reinterpret_cast<const ngtcp2_sockaddr*>(from.data());
    const auto address_length = static_cast<ngtcp2_socklen>(from.size());
    const ngtcp2_tstamp now = transport_now();
    if (header.token.len > 0 && header.token.base[0] == NGTCP2_CRYPTO_TOKEN_MAGIC_RETRY) {
        // A client answers one Retry only, so a token that fails (forged, expired, from another address) is
        // dropped: the client's handshake times out.
        ngtcp2_cid original{};
        // The count is taken as milliseconds and turned into the transport's nanoseconds: 10000
        // becomes 10,000,000,000.
        const auto lifetime = static_cast<ngtcp2_duration>(config_.retry_token_lifetime.count()) * NGTCP2_MILLISECONDS;
        if (ngtcp2_crypto_verify_retry_token(&original, header.token.base, header.token.len, retry_secret_.data(),
                                             retry_secret_.size(), header.version, address, address_length,
                                             &header.dcid, lifetime, now) != 0)
            return std::nullopt;
        return original;
    }
    // No token yet (or one this endpoint never hands out): a Retry, and nothing kept.
    std::array<std::uint8_t, NGTCP2_CRYPTO_MAX_RETRY_TOKENLEN> token;
    // The same id goes into the token and the Retry packet. The client's next Initial is addressed
    // to it, and verification above checks the token against that destination id.
    const ngtcp2_cid retry_scid = random_cid();
    const ngtcp2_ssize token_length =
        ngtcp2_crypto_generate_retry_token(token.data(), retry_secret_.data(), retry_secret_.size(), header.version,
                                           address, address_length, &retry_scid, &header.dcid, now);
    if (token_length < 0) return std::nullopt;
    std::array<std::uint8_t, 256> packet;
    const ngtcp2_ssize packet_length =
        ngtcp2_crypto_write_retry(packet.data(), packet.size(), header.version, &header.scid, &retry_scid, &header.dcid,
                                  token.data(), static_cast<std::size_t>(token_length));
    // If the packet does not fit the 256 bytes, the length is negative and nothing is sent.
    if (packet_length > 0) send(socket, from, packet.data(), static_cast<std::size_t>(packet_length));
    return std::nullopt;
}

// Takes no lock, since sockets_ does not change after binding. close only cancels receives, so the
// descriptor stays open for connections sending their last packets.
void EndpointCore::send(std::size_t socket, const UdpEndpoint& to, const std::uint8_t* data, std::size_t length) {
    // The kernel call directly: several connection strands send at once, which an Asio socket object does not
    // allow, and a datagram that does not fit now is simply lost and resent by the transport.
    ::sendto(sockets_[socket]->native_handle(), data, length, MSG_DONTWAIT, to.data(), static_cast<socklen_t>(to.size()));
}

// Hands out the oldest pending attempt, waits if there is none, or answers with an empty optional
// once the endpoint is closed.
void EndpointCore::accept(Handler<std::optional<Incoming>> done) {
    std::shared_ptr<ConnectionCore> ready;
    {
        std::lock_guard lock(mutex_);
        if (!closed_ && pending_.empty()) {
            accept_waiters_.push_back(std::move(done));
            return;
        }
        if (!closed_) {
            ready = pending_.front();
            pending_.pop_front();
        }
    }
    asio::post(io_, [done = std::move(done), ready]() mutable {
        if (ready)
            done(std::optional<Incoming>(Incoming(ready)));
        else
            done(std::optional<Incoming>());
    });
}

void EndpointCore::connect(ConnectOptions options, Handler<Result<Connection>> done) {
    // Moves done out of the caller's frame, so it may run once at most and only before done is
    // moved elsewhere. It only posts, so it can also be used under the lock.
    auto fail = [this, &done](std::string text) {
        asio::post(io_, [done = std::move(done), text = std::move(text)]() mutable {
            done(Result<Connection>(Error{std::move(text)}));
        });
    };
    asio::error_code error;
    const auto ip = asio::ip::make_address(options.address.ip, error);
    if (error) return fail(options.address.text() + ": " + error.message());
    const UdpEndpoint remote(ip, options.address.port);
    // The size stands for "none found". The first socket of the remote's family wins: with the
    // default addresses, an IPv6 remote gets index 1.
    std::size_t socket = sockets_.size();
    for (std::size_t i = 0; i < locals_.size(); ++i)
        if (locals_[i].protocol() == remote.protocol()) {
            socket = i;
            break;
        }
    if (socket == sockets_.size()) return fail("no bound socket can reach " + options.address.text());

    auto connection = std::make_shared<ConnectionCore>(shared_from_this(), ConnectionCore::Side::Client, socket, remote);
    if (auto started = connection->start_client(options); !started) return fail(started.error().message);
    {
        std::lock_guard lock(mutex_);
        // Checked under the same lock as the insertion, so close either finds this connection in
        // live_ or the connection is refused here.
        if (closed_) return fail("the endpoint is closed");
        for (const auto& cid : connection->route_keys()) routes_[cid] = connection;
        live_.push_back(connection);
    }
    asio::post(connection->strand(), [connection, done = std::move(done)]() mutable {
        // The waiter is registered before the first flight goes out, so a failure while sending
        // can already reach it.
        connection->wait_handshake([done = std::move(done)](Result<std::shared_ptr<ConnectionCore>> result) mutable {
            if (result)
                done(Result<Connection>(Connection(result.value())));
            else
                done(Result<Connection>(Error{result.error().message}));
        });
        connection->send_initial();
    });
}

void EndpointCore::route(const std::string& cid, const std::shared_ptr<ConnectionCore>& connection) {
    std::lock_guard lock(mutex_);
    routes_[cid] = connection;
}

void EndpointCore::unroute(const std::string& cid) {
    std::lock_guard lock(mutex_);
    routes_.erase(cid);
}

// Removes every reference the endpoint holds. Locals are destroyed in reverse order, so keep,
// declared before the lock, outlives it; if it was the last reference, the connection's destructor
// runs with mutex_ free.
void EndpointCore::forget(const ConnectionCore* connection) {
    std::shared_ptr<ConnectionCore> keep;  // released after the lock
    std::lock_guard lock(mutex_);
    for (const auto& cid : connection->route_keys()) {
        auto it = routes_.find(cid);
        // An id that has since been routed to another connection is left alone.
        if (it != routes_.end() && it->second.get() == connection) routes_.erase(it);
    }
    auto it = std::find_if(live_.begin(), live_.end(), [&](const auto& c) { return c.get() == connection; });
    if (it != live_.end()) {
        keep = std::move(*it);
        live_.erase(it);
    }
    // An attempt that ended before anyone accepted it must not be handed out later.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [&](const auto& c) { return c.get() == connection; }),
                   pending_.end());
}

// Later calls return at once. Pending attempts need no separate close because they are also in
// live_, which is copied so that connections can remove themselves through forget meanwhile.
void EndpointCore::close() {
    std::vector<std::shared_ptr<ConnectionCore>> connections;
    std::deque<Handler<std::optional<Incoming>>> waiters;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        closed_ = true;
        connections = live_;
        waiters = std::move(accept_waiters_);
        accept_waiters_.clear();
        pending_.clear();
    }
    for (auto& w : waiters) asio::post(io_, [w = std::move(w)]() mutable { w(std::optional<Incoming>()); });
    for (auto& c : connections) asio::post(c->strand(), [c] { c->close("the endpoint was closed"); });
    // Receiving stops here; the sockets themselves close with the last connection that may still send.
    asio::post(strand_, [self = shared_from_this()] {
        for (auto& socket : self->sockets_) {
            asio::error_code ignored;
            socket->cancel(ignored);
        }
    });
}

}  // namespace platform::p2p
