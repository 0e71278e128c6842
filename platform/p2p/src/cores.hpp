#pragma once
// The endpoint's and the connections' inner state. Every ngtcp2 call of one connection runs on that
// connection's strand; the endpoint's sockets receive on the endpoint's strand and hand datagrams over.

#include <ngtcp2/ngtcp2.h>
#include <ngtcp2/ngtcp2_crypto.h>
#include <gnutls/gnutls.h>

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>

#include <array>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/p2p/endpoint.hpp"
#include "tls_identity.hpp"

namespace platform::p2p {

using Strand = asio::strand<asio::io_context::executor_type>;
using UdpEndpoint = asio::ip::udp::endpoint;

class ConnectionCore : public std::enable_shared_from_this<ConnectionCore> {
public:
    enum class Side { Client, Server };

    ConnectionCore(std::shared_ptr<EndpointCore> endpoint, Side side, std::size_t socket, UdpEndpoint remote);
    ~ConnectionCore();

    // Set-up before the first datagram; the error text says what failed.
    Status start_client(const ConnectOptions& options);
    // `validated`: the client's original destination connection id, taken from the Retry token its Initial
    // carried; none when the endpoint does not validate addresses.
    Status start_server(const ngtcp2_pkt_hd& header, const std::optional<ngtcp2_cid>& validated);

    Strand& strand() { return strand_; }
    void on_datagram(std::vector<std::uint8_t> datagram, UdpEndpoint from);
    void send_initial();  // the client's first flight

    // The operations behind the handles; each runs on the strand.
    void wait_handshake(Handler<Result<std::shared_ptr<ConnectionCore>>> done);
    void accept_bi(Handler<Result<BiStream>> done);
    void open_bi(Handler<Result<BiStream>> done);
    void wait_closed(Handler<std::string> done);
    void read(std::int64_t stream, std::optional<std::size_t> limit, Handler<Result<std::string>> to_end,
              Handler<Result<std::optional<std::string>>> some);
    void write(std::int64_t stream, std::string bytes, Handler<Status> done);
    void finish(std::int64_t stream, Handler<Status> done);
    void close(std::string reason);

    NodeId remote_node_id() const;
    std::string alpn() const;
    // Set when the connection is made and never changed, so it may be read from any thread.
    const UdpEndpoint& remote_endpoint() const { return remote_; }

    // Called by the TLS layer during the handshake.
    int check_peer(gnutls_session_t session);

    // ngtcp2 callbacks.
    static int on_client_initial(ngtcp2_conn* conn, void* self);
    static int on_recv_client_initial(ngtcp2_conn* conn, const ngtcp2_cid* dcid, void* self);
    static int on_recv_stream_data(ngtcp2_conn*, uint32_t flags, int64_t stream, uint64_t, const uint8_t* data,
                                   size_t length, void* self, void*);
    static int on_stream_open(ngtcp2_conn*, int64_t stream, void* self);
    static int on_stream_close(ngtcp2_conn*, uint32_t, int64_t stream, uint64_t code, void* self, void*);
    static int on_stream_reset(ngtcp2_conn*, int64_t stream, uint64_t, uint64_t code, void* self, void*);
    static int on_stream_stop_sending(ngtcp2_conn*, int64_t stream, uint64_t code, void* self, void*);
    static int on_acked(ngtcp2_conn*, int64_t stream, uint64_t offset, uint64_t length, void* self, void*);
    static int on_handshake_completed(ngtcp2_conn*, void* self);
    static int on_handshake_confirmed(ngtcp2_conn*, void* self);
    static int on_extend_local_bidi(ngtcp2_conn*, uint64_t, void* self);
    static int on_extend_stream_data(ngtcp2_conn*, int64_t stream, uint64_t, void* self, void*);
    static int on_new_connection_id(ngtcp2_conn*, ngtcp2_cid* cid, uint8_t* token, size_t length, void* self);
    static int on_remove_connection_id(ngtcp2_conn*, const ngtcp2_cid* cid, void* self);
    static ngtcp2_conn* conn_of(ngtcp2_crypto_conn_ref* ref);
    // The verify function of every credential: it finds the connection behind the TLS session.
    static int peer_check(gnutls_session_t session);
    const std::vector<std::string>& route_keys() const { return cids_; }

private:
    struct Stream {
        // Receiving.
        std::string inbox;
        bool fin_received = false;
        std::optional<std::string> receive_failure;
        std::optional<std::size_t> limit;  // a read to the end is waiting
        std::string gathered;
        Handler<Result<std::string>> to_end;
        Handler<Result<std::optional<std::string>>> some;
        // Sending: chunks stay until the peer acknowledged them, since the transport resends from them.
        std::deque<std::string> chunks;
        std::uint64_t chunks_base = 0;  // stream offset of chunks.front()
        std::uint64_t sent = 0;
        std::uint64_t end = 0;
        bool fin_requested = false;
        bool fin_sent = false;
        bool blocked = false;
        std::optional<std::string> send_failure;
        std::deque<std::pair<std::uint64_t, Handler<Status>>> writes;
        Handler<Status> finished;
        bool wants_write() const { return !send_failure && (sent < end || (fin_requested && !fin_sent)); }
    };

    void configure_tls(gnutls_session_t session, Side side, const std::shared_ptr<TlsCredential>& credential,
                       const std::vector<std::string>& protocols);
    void after_io();
    void write_packets();
    void send_packet(const std::uint8_t* data, std::size_t length);
    void arm_timer();
    void on_timer();
    void service();
    void service_stream(std::int64_t id, Stream& stream);
    void fail_with(int liberr, std::string text);
    void close_with(const ngtcp2_connection_close_error& error, std::string reason);
    void finalize(std::string reason);
    std::string peer_close_text();
    ngtcp2_tstamp now() const;
    Stream& stream(std::int64_t id) { return streams_[id]; }
    template <class... Args>
    void post(Handler<Args...> handler, Args... args);

    std::shared_ptr<EndpointCore> endpoint_;
    asio::io_context& io_;
    Strand strand_;
    asio::steady_timer timer_;
    Side side_;
    std::size_t socket_;
    UdpEndpoint remote_;
    UdpEndpoint local_;
    ngtcp2_conn* conn_ = nullptr;
    gnutls_session_t session_ = nullptr;
    std::shared_ptr<TlsCredential> credential_;
    ngtcp2_crypto_conn_ref conn_ref_{};
    std::vector<std::string> cids_;  // every id the endpoint routes to this connection

    // Handshake.
    bool initial_keys_ = false;  // the transport can protect packets (it read or wrote the first Initial)
    std::optional<NodeId> expected_peer_;
    std::optional<NodeId> peer_;
    std::string tls_failure_;
    std::string alpn_;
    bool established_ = false;
    Handler<Result<std::shared_ptr<ConnectionCore>>> handshake_waiter_;

    // Streams.
    std::map<std::int64_t, Stream> streams_;
    std::deque<std::int64_t> incoming_streams_;
    std::deque<Handler<Result<BiStream>>> accept_waiters_;
    std::deque<Handler<Result<BiStream>>> open_waiters_;

    // Ending.
    bool closed_ = false;
    std::string close_reason_;
    std::vector<Handler<std::string>> closed_waiters_;
};

class EndpointCore : public std::enable_shared_from_this<EndpointCore> {
public:
    EndpointCore(asio::io_context& io, EndpointConfig config);

    Status bind_sockets();
    void start();
    asio::io_context& io() { return io_; }
    const EndpointConfig& config() const { return config_; }
    const std::shared_ptr<TlsCredential>& credential() const { return credential_; }
    NodeId node_id() const { return node_id_; }
    std::vector<SocketAddress> local_addresses() const;
    UdpEndpoint local_endpoint(std::size_t socket) const { return locals_[socket]; }
    void log(LogLevel level, std::string_view message) const;

    void accept(Handler<std::optional<Incoming>> done);
    void connect(ConnectOptions options, Handler<Result<Connection>> done);
    void close();

    // Routing by connection id.
    void route(const std::string& cid, const std::shared_ptr<ConnectionCore>& connection);
    void unroute(const std::string& cid);
    void forget(const ConnectionCore* connection);
    void send(std::size_t socket, const UdpEndpoint& to, const std::uint8_t* data, std::size_t length);

private:
    void receive(std::size_t socket);
    void on_datagram(std::size_t socket, std::size_t length);
    // Address validation of a client's Initial: the original destination connection id its Retry token
    // names, or none after answering a first Initial with a Retry (or dropping one whose token is not valid).
    std::optional<ngtcp2_cid> validate_address(std::size_t socket, const UdpEndpoint& from,
                                               const ngtcp2_pkt_hd& header);

    asio::io_context& io_;
    EndpointConfig config_;
    NodeId node_id_{};
    std::shared_ptr<TlsCredential> credential_;
    std::array<std::uint8_t, 32> retry_secret_{};  // keys the Retry tokens of this endpoint's lifetime
    Strand strand_;
    std::vector<std::unique_ptr<asio::ip::udp::socket>> sockets_;
    std::vector<UdpEndpoint> locals_;
    std::vector<std::vector<std::uint8_t>> buffers_;
    std::vector<UdpEndpoint> senders_;

    mutable std::mutex mutex_;
    bool closed_ = false;
    std::unordered_map<std::string, std::shared_ptr<ConnectionCore>> routes_;
    std::vector<std::shared_ptr<ConnectionCore>> live_;  // every connection until it is finalized
    std::deque<std::shared_ptr<ConnectionCore>> pending_;  // attempts not taken by accept yet
    std::deque<Handler<std::optional<Incoming>>> accept_waiters_;
};

std::string cid_key(const std::uint8_t* data, std::size_t length);
// A fresh connection id of the length this endpoint gives its own.
ngtcp2_cid random_cid();
// The transport's clock: nanoseconds of the steady clock.
ngtcp2_tstamp transport_now();

}  // namespace platform::p2p
