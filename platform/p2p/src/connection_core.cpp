/*
 * Runs one QUIC connection, client or server, over ngtcp2 and GnuTLS. start_client or start_server
 * builds the TLS session and the transport state; datagrams then enter through on_datagram, the
 * library's callbacks record what arrived, service() hands the records to waiting handlers, and
 * write_packets() sends what is due and re-arms the timer. Handlers are posted to the io_context,
 * so none runs inside the call that completes it. No lock guards the state: the timer and
 * follow-up write rounds run on strand_, and other calls have to be serialised with them. closed_
 * is set only in finalize, which answers the remaining waiters.
 */
#include <ngtcp2/ngtcp2_crypto_gnutls.h>
#include <sodium.h>

#include <asio/bind_executor.hpp>
#include <asio/dispatch.hpp>
#include <asio/post.hpp>

#include <algorithm>
#include <array>
#include <chrono>

#include "cores.hpp"

namespace platform::p2p {
namespace {

// QUIC version 1 allows at most 20 bytes in a connection id and asks for at least 8 in the one a
// client first picks for the server, so this length suits both uses of random_cid.
constexpr std::size_t cid_length = 18;
// Sizes the stack buffers of write_packets and close_with as well as the payload limit given to
// the library, so a packet always fits the buffer it is built in.
constexpr std::size_t max_datagram = 1452;
constexpr std::size_t max_burst = 64;  // packets per write round before the strand is yielded

void random_bytes(uint8_t* dest, size_t length, const ngtcp2_rand_ctx*) { randombytes_buf(dest, length); }

// The cast checks nothing: the pointer must have been stored as a ConnectionCore*, as
// conn_ref_.user_data and the last argument of the ngtcp2_conn_client_new and
// ngtcp2_conn_server_new calls are.
ConnectionCore* self_of(void* user_data) { return static_cast<ConnectionCore*>(user_data); }

// The sides differ in how the first keys are made and in the Retry, which only a client receives.
// The ngtcp2_crypto entries do the TLS and packet protection work, the ConnectionCore entries keep
// this class's records.
ngtcp2_callbacks callbacks_for(ConnectionCore::Side side) {
    ngtcp2_callbacks callbacks{};
    if (side == ConnectionCore::Side::Client) {
        callbacks.client_initial = ConnectionCore::on_client_initial;
        callbacks.recv_retry = ngtcp2_crypto_recv_retry_cb;
    } else {
        callbacks.recv_client_initial = ConnectionCore::on_recv_client_initial;
    }
    callbacks.recv_crypto_data = ngtcp2_crypto_recv_crypto_data_cb;
    callbacks.encrypt = ngtcp2_crypto_encrypt_cb;
    callbacks.decrypt = ngtcp2_crypto_decrypt_cb;
    callbacks.hp_mask = ngtcp2_crypto_hp_mask_cb;
    callbacks.update_key = ngtcp2_crypto_update_key_cb;
    callbacks.delete_crypto_aead_ctx = ngtcp2_crypto_delete_crypto_aead_ctx_cb;
    callbacks.delete_crypto_cipher_ctx = ngtcp2_crypto_delete_crypto_cipher_ctx_cb;
    callbacks.get_path_challenge_data = ngtcp2_crypto_get_path_challenge_data_cb;
    callbacks.version_negotiation = ngtcp2_crypto_version_negotiation_cb;
    callbacks.rand = random_bytes;
    callbacks.recv_stream_data = ConnectionCore::on_recv_stream_data;
    callbacks.stream_open = ConnectionCore::on_stream_open;
    callbacks.stream_close = ConnectionCore::on_stream_close;
    callbacks.stream_reset = ConnectionCore::on_stream_reset;
    callbacks.stream_stop_sending = ConnectionCore::on_stream_stop_sending;
    callbacks.acked_stream_data_offset = ConnectionCore::on_acked;
    callbacks.handshake_completed = ConnectionCore::on_handshake_completed;
    callbacks.handshake_confirmed = ConnectionCore::on_handshake_confirmed;
    callbacks.extend_max_local_streams_bidi = ConnectionCore::on_extend_local_bidi;
    callbacks.extend_max_stream_data = ConnectionCore::on_extend_stream_data;
    callbacks.get_new_connection_id = ConnectionCore::on_new_connection_id;
    callbacks.remove_connection_id = ConnectionCore::on_remove_connection_id;
    return callbacks;
}

// The result points into `endpoint` and copies nothing, so the endpoint must outlive the library
// call that uses it. The const_cast is there because the library's field is not const.
ngtcp2_addr addr_of(const UdpEndpoint& endpoint) {
    ngtcp2_addr addr;
    addr.addr = const_cast<ngtcp2_sockaddr*>(reinterpret_cast<const ngtcp2_sockaddr*>(endpoint.data()));
    addr.addrlen = static_cast<ngtcp2_socklen>(endpoint.size());
    return addr;
}

// The library counts durations in nanoseconds: 30'000 ms become 30'000'000'000. The value must not
// be negative, as the cast would wrap it to a huge one.
std::uint64_t nanoseconds(std::chrono::milliseconds ms) {
    return static_cast<std::uint64_t>(ms.count()) * NGTCP2_MILLISECONDS;
}

// GnuTLS returns null for an alert it does not know; the number is shown then.
std::string alert_name(std::uint64_t alert) {
    const char* name = gnutls_alert_get_name(static_cast<gnutls_alert_description_t>(alert));
    return name ? std::string(name) : "TLS alert " + std::to_string(alert);
}

}  // namespace

ngtcp2_cid random_cid() {
    ngtcp2_cid cid;
    cid.datalen = cid_length;
    randombytes_buf(cid.data, cid.datalen);
    return cid;
}

// The raw bytes are the key, zero bytes included, hence the explicit length.
std::string cid_key(const std::uint8_t* data, std::size_t length) {
    return std::string(reinterpret_cast<const char*>(data), length);
}

// Looks conn_ up at each call because the TLS session is set up, with a pointer to conn_ref_,
// before conn_ exists.
ngtcp2_conn* ConnectionCore::conn_of(ngtcp2_crypto_conn_ref* ref) { return self_of(ref->user_data)->conn_; }

// The way from a GnuTLS callback back to the object: the session pointer set in configure_tls is
// conn_ref_, whose user_data is the ConnectionCore.
int ConnectionCore::peer_check(gnutls_session_t session) {
    auto* ref = static_cast<ngtcp2_crypto_conn_ref*>(gnutls_session_get_ptr(session));
    return self_of(ref->user_data)->check_peer(session);
}

// Leaves conn_ and session_ to start_client or start_server. timer_ is built on strand_, so its
// completions are serialised with the other work there. conn_ref_ holds `this`, so the object must
// stay at its address.
ConnectionCore::ConnectionCore(std::shared_ptr<EndpointCore> endpoint, Side side, std::size_t socket, UdpEndpoint remote)
    : endpoint_(std::move(endpoint)),
      io_(endpoint_->io()),
      strand_(asio::make_strand(io_)),
      timer_(strand_),
      side_(side),
      socket_(socket),
      remote_(std::move(remote)),
      local_(endpoint_->local_endpoint(socket)) {
    conn_ref_.get_conn = conn_of;
    conn_ref_.user_data = this;
}

// The transport state goes first, while the TLS session it was given as native handle still
// exists. Either may be null when a start failed half way.
ConnectionCore::~ConnectionCore() {
    if (conn_) ngtcp2_conn_del(conn_);
    if (session_) gnutls_deinit(session_);
}

// Every time given to the library has to come from this one clock, since it compares them with
// each other; the steady clock never steps back when the system time is set.
ngtcp2_tstamp transport_now() {
    return static_cast<ngtcp2_tstamp>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

ngtcp2_tstamp ConnectionCore::now() const { return transport_now(); }

// Runs before the transport state is created, on both sides. GnuTLS keeps only a pointer to the
// credential, so credential_ shares ownership of it; as a member it is released after the
// destructor has ended the session.
void ConnectionCore::configure_tls(gnutls_session_t session, Side side, const std::shared_ptr<TlsCredential>& credential,
                                   const std::vector<std::string>& protocols) {
    credential_ = credential;
    gnutls_priority_set_direct(session, quic_tls_priority, nullptr);
    if (side == Side::Server)
        ngtcp2_crypto_gnutls_configure_server_session(session);
    else
        ngtcp2_crypto_gnutls_configure_client_session(session);
    // The ngtcp2 GnuTLS helpers expect a ngtcp2_crypto_conn_ref behind the session pointer, so
    // nothing else may be stored there.
    gnutls_session_set_ptr(session, &conn_ref_);
    gnutls_credentials_set(session, GNUTLS_CRD_CERTIFICATE, credential->get());
    // A server does not get a client certificate unless it asks for one, and check_peer reads the
    // client's key from it.
    if (side == Side::Server) gnutls_certificate_server_set_request(session, GNUTLS_CERT_REQUIRE);
    std::vector<gnutls_datum_t> names;
    for (const auto& p : protocols)
        names.push_back({reinterpret_cast<unsigned char*>(const_cast<char*>(p.data())), static_cast<unsigned>(p.size())});
    // GNUTLS_ALPN_MANDATORY fails the handshake when the two lists share no protocol, instead of
    // going on without one.
    gnutls_alpn_set_protocols(session, names.data(), static_cast<unsigned>(names.size()), GNUTLS_ALPN_MANDATORY);
}

namespace {

void fill_settings(ngtcp2_settings& settings, ngtcp2_transport_params& params, const EndpointConfig& config,
                   ngtcp2_tstamp now) {
    ngtcp2_settings_default(&settings);
    settings.initial_ts = now;
    settings.handshake_timeout = nanoseconds(config.handshake_timeout);
    // The windows start at the configured sizes and the library may grow them up to four times
    // that: 16 MiB for the connection can become 64 MiB, and 8 MiB for a stream 32 MiB. Memory
    // limits should be reckoned with the larger figures.
    settings.max_window = config.max_data * 4;
    settings.max_stream_window = config.max_stream_data * 4;
    settings.max_tx_udp_payload_size = max_datagram;
    ngtcp2_transport_params_default(&params);
    params.initial_max_stream_data_bidi_local = config.max_stream_data;
    params.initial_max_stream_data_bidi_remote = config.max_stream_data;
    // No unidirectional streams are granted, here and below; on_stream_open relies on it.
    params.initial_max_stream_data_uni = 0;
    params.initial_max_data = config.max_data;
    params.initial_max_streams_bidi = config.max_incoming_bidi_streams;
    params.initial_max_streams_uni = 0;
    params.max_idle_timeout = nanoseconds(config.idle_timeout);
    params.disable_active_migration = 1;
}

}  // namespace

// Prepares the client without sending anything; send_initial starts the exchange. On an error
// return, whatever was already created is freed by the destructor.
Status ConnectionCore::start_client(const ConnectOptions& options) {
    expected_peer_ = options.expected_node_id;
    std::shared_ptr<TlsCredential> credential;
    switch (options.auth) {
    case ConnectOptions::ClientAuth::NodeKey:
        credential = endpoint_->credential();
        break;
    case ConnectOptions::ClientAuth::None: {
        // peer_check goes into this credential too: presenting no key of its own does not free the
        // client from checking the server's.
        auto made = keyless_credential(peer_check);
        if (!made) return Status(Error{made.error().message});
        credential = made.value();
        break;
    }
    case ConnectOptions::ClientAuth::Foreign: {
        auto made = foreign_credential(options.foreign, peer_check);
        if (!made) return Status(Error{made.error().message});
        credential = made.value();
        break;
    }
    }
    if (gnutls_init(&session_, GNUTLS_CLIENT | GNUTLS_NO_END_OF_EARLY_DATA | GNUTLS_NO_TICKETS) < 0)
        return Status(Error{"TLS session could not be created"});
    configure_tls(session_, Side::Client, credential, {options.alpn});

    ngtcp2_settings settings;
    ngtcp2_transport_params params;
    fill_settings(settings, params, endpoint_->config(), now());
    // The destination id is only a first guess, replaced by the id the server picks; `scid` is the
    // one the server will address this client by.
    const ngtcp2_cid dcid = random_cid(), scid = random_cid();
    ngtcp2_path path{addr_of(local_), addr_of(remote_), nullptr};
    const auto callbacks = callbacks_for(Side::Client);
    const int rv = ngtcp2_conn_client_new(&conn_, &dcid, &scid, &path, NGTCP2_PROTO_VER_V1, &callbacks, &settings,
                                          &params, nullptr, this);
    if (rv != 0) return Status(Error{std::string("QUIC connection could not be created: ") + ngtcp2_strerror(rv)});
    // The crypto callbacks fetch the TLS session from the connection, so this must come before the
    // first packet is read or written.
    ngtcp2_conn_set_tls_native_handle(conn_, session_);
    // Only the client's own id is listed, since incoming packets carry that one. The random `dcid`
    // is meant for the server.
    cids_.push_back(cid_key(scid.data, scid.datalen));
    return Status();
}

// Builds the server side from the header of a client's Initial packet. `validated` is the
// destination id of the client's very first Initial when it has been through a Retry, and empty
// otherwise.
Status ConnectionCore::start_server(const ngtcp2_pkt_hd& header, const std::optional<ngtcp2_cid>& validated) {
    if (gnutls_init(&session_, GNUTLS_SERVER | GNUTLS_NO_END_OF_EARLY_DATA) < 0)
        return Status(Error{"TLS session could not be created"});
    configure_tls(session_, Side::Server, endpoint_->credential(), endpoint_->config().alpn_protocols);

    ngtcp2_settings settings;
    ngtcp2_transport_params params;
    fill_settings(settings, params, endpoint_->config(), now());
    params.original_dcid = header.dcid;
    if (validated) {
        // The client came back from a Retry: it proves its address, and both ends check the ids of the exchange.
        params.original_dcid = *validated;
        // After a Retry the client addresses the id the Retry came from, so the id in this header
        // is that one. The client compares both ids with what it saw and drops the handshake when
        // they differ.
        params.retry_scid = header.dcid;
        params.retry_scid_present = 1;
        settings.token = header.token;
    }
    const ngtcp2_cid scid = random_cid();
    ngtcp2_path path{addr_of(local_), addr_of(remote_), nullptr};
    const auto callbacks = callbacks_for(Side::Server);
    const int rv = ngtcp2_conn_server_new(&conn_, &header.scid, &scid, &path, header.version, &callbacks, &settings,
                                          &params, nullptr, this);
    if (rv != 0) return Status(Error{std::string("QUIC connection could not be created: ") + ngtcp2_strerror(rv)});
    ngtcp2_conn_set_tls_native_handle(conn_, session_);
    // Two ids lead here: the one the client made up, which its packets carry until it has heard
    // from the server, and the one chosen above.
    cids_.push_back(cid_key(header.dcid.data, header.dcid.datalen));
    cids_.push_back(cid_key(scid.data, scid.datalen));
    return Status();
}

// Hands a result over without running the handler here, so a handler may call back into this
// object without meeting a half-updated state. An empty handler is skipped. Moving a handler in
// leaves the member it came from empty, which is how a waiter is marked as answered.
template <class... Args>
void ConnectionCore::post(Handler<Args...> handler, Args... args) {
    if (!handler) return;
    asio::post(io_, [h = std::move(handler), ... a = std::move(args)]() mutable { h(std::move(a)...); });
}

// Called by GnuTLS during the handshake; a value other than 0 ends it. The reason is kept in
// tls_failure_, because the alert alone would not tell which check failed.
int ConnectionCore::check_peer(gnutls_session_t session) {
    auto id = peer_node_id(session);
    if (!id) {
        tls_failure_ = id.error().message;
        return GNUTLS_E_CERTIFICATE_ERROR;
    }
    // Only a client knows whom it dialled. A server accepts any key that peer_node_id yields and
    // leaves the choice to its caller through remote_node_id.
    if (side_ == Side::Client && expected_peer_ && *expected_peer_ != id.value()) {
        tls_failure_ = "the server's key " + node_id_text(id.value()) + " is not the node id dialled";
        return GNUTLS_E_CERTIFICATE_ERROR;
    }
    peer_ = id.value();
    return 0;
}

NodeId ConnectionCore::remote_node_id() const { return peer_.value_or(NodeId{}); }
std::string ConnectionCore::alpn() const { return alpn_; }

// ---- ngtcp2 callbacks: they only record; the waiters are served once the library call has returned.

int ConnectionCore::on_client_initial(ngtcp2_conn* conn, void* user) {
    const int rv = ngtcp2_crypto_client_initial_cb(conn, user);
    // close_with looks at this flag before it writes a close packet, which needs these keys.
    if (rv == 0) self_of(user)->initial_keys_ = true;
    return rv;
}

int ConnectionCore::on_recv_client_initial(ngtcp2_conn* conn, const ngtcp2_cid* dcid, void* user) {
    const int rv = ngtcp2_crypto_recv_client_initial_cb(conn, dcid, user);
    if (rv == 0) self_of(user)->initial_keys_ = true;
    return rv;
}

int ConnectionCore::on_recv_stream_data(ngtcp2_conn*, uint32_t flags, int64_t id, uint64_t, const uint8_t* data,
                                        size_t length, void* user, void*) {
    auto& s = self_of(user)->stream(id);
    // The peer gets no new flow-control credit here, only when service_stream takes the bytes out.
    // A stream nobody reads therefore stops the peer at its window instead of filling memory.
    s.inbox.append(reinterpret_cast<const char*>(data), length);
    if (flags & NGTCP2_STREAM_DATA_FLAG_FIN) s.fin_received = true;
    return 0;
}

int ConnectionCore::on_stream_open(ngtcp2_conn* conn, int64_t id, void* user) {
    auto* self = self_of(user);
    // Only bidirectional streams are granted, so every stream the peer opens is one.
    if (!ngtcp2_conn_is_local_stream(conn, id)) {
        // Touching the entry makes the stream known before a waiter in service() receives its id.
        self->stream(id);
        self->incoming_streams_.push_back(id);
    }
    return 0;
}

// The entry stays in streams_, so bytes already in the inbox can still be read after the transport
// has let go of the stream.
int ConnectionCore::on_stream_close(ngtcp2_conn*, uint32_t, int64_t id, uint64_t code, void* user, void*) {
    auto* self = self_of(user);
    auto it = self->streams_.find(id);
    if (it == self->streams_.end()) return 0;
    auto& s = it->second;
    // A stream that reached its end, or failed earlier, keeps that outcome; the close is a failure
    // only for a reader who would otherwise wait for ever.
    if (!s.fin_received && !s.receive_failure)
        s.receive_failure = "the stream was closed (code " + std::to_string(code) + ")";
    if (s.wants_write() && !s.send_failure) s.send_failure = "the stream was closed (code " + std::to_string(code) + ")";
    return 0;
}

int ConnectionCore::on_stream_reset(ngtcp2_conn*, int64_t id, uint64_t, uint64_t code, void* user, void*) {
    auto& s = self_of(user)->stream(id);
    // Once the end has arrived all bytes are here, so a late reset takes nothing away and is
    // ignored.
    if (!s.fin_received) s.receive_failure = "the peer reset the stream (code " + std::to_string(code) + ")";
    return 0;
}

int ConnectionCore::on_stream_stop_sending(ngtcp2_conn*, int64_t id, uint64_t code, void* user, void*) {
    auto& s = self_of(user)->stream(id);
    // The first failure is kept. write_packets passes it to the waiting writers, and later calls
    // to write and finish report it at once.
    if (!s.send_failure) s.send_failure = "the peer stopped reading (code " + std::to_string(code) + ")";
    return 0;
}

// Frees a chunk only when all of it is acknowledged, as the library may need the bytes again for a
// retransmission. With chunks of 100 and 50 bytes from base 0, an acknowledgement up to 120 frees
// the first and moves chunks_base to 100; the second ends at 150 and stays.
int ConnectionCore::on_acked(ngtcp2_conn*, int64_t id, uint64_t offset, uint64_t length, void* user, void*) {
    auto& s = self_of(user)->stream(id);
    const std::uint64_t acked = offset + length;
    while (!s.chunks.empty() && s.chunks_base + s.chunks.front().size() <= acked) {
        s.chunks_base += s.chunks.front().size();
        s.chunks.pop_front();
    }
    return 0;
}

int ConnectionCore::on_handshake_completed(ngtcp2_conn*, void* user) {
    auto* self = self_of(user);
    gnutls_datum_t selected{};
    if (gnutls_alpn_get_selected_protocol(self->session_, &selected) != 0) {
        self->tls_failure_ = "no application protocol was agreed";
        return NGTCP2_ERR_CALLBACK_FAILURE;
    }
    self->alpn_.assign(reinterpret_cast<const char*>(selected.data), selected.size);
    // check_peer must have recorded a key by now. Without this test a handshake that never ran the
    // check would count as complete.
    if (!self->peer_) {
        self->tls_failure_ = "the peer proved no Ed25519 key";
        return NGTCP2_ERR_CALLBACK_FAILURE;
    }
    // The server is done here; a client waits for the server's confirmation, which only comes once the
    // server has accepted the client's key as well.
    if (self->side_ == Side::Server) self->established_ = true;
    return 0;
}

int ConnectionCore::on_handshake_confirmed(ngtcp2_conn*, void* user) {
    auto* self = self_of(user);
    if (self->side_ == Side::Client) self->established_ = true;
    return 0;
}

// Nothing to record: service() runs after the packet has been read and tries the waiting opens
// again.
int ConnectionCore::on_extend_local_bidi(ngtcp2_conn*, uint64_t, void*) { return 0; }

int ConnectionCore::on_extend_stream_data(ngtcp2_conn*, int64_t id, uint64_t, void* user, void*) {
    self_of(user)->stream(id).blocked = false;
    return 0;
}

// The library asks for a further id the peer may use. It has to be routed before the peer learns
// of it, or packets sent to it would find no connection. `length` comes from the library and is
// used as given.
int ConnectionCore::on_new_connection_id(ngtcp2_conn*, ngtcp2_cid* cid, uint8_t* token, size_t length, void* user) {
    auto* self = self_of(user);
    cid->datalen = length;
    randombytes_buf(cid->data, length);
    randombytes_buf(token, NGTCP2_STATELESS_RESET_TOKENLEN);
    auto key = cid_key(cid->data, cid->datalen);
    self->cids_.push_back(key);
    self->endpoint_->route(key, self->shared_from_this());
    return 0;
}

int ConnectionCore::on_remove_connection_id(ngtcp2_conn*, const ngtcp2_cid* cid, void* user) {
    auto* self = self_of(user);
    auto key = cid_key(cid->data, cid->datalen);
    // The route and the entry in cids_ go together, so the list keeps matching the routes set up
    // for this connection.
    self->endpoint_->unroute(key);
    self->cids_.erase(std::remove(self->cids_.begin(), self->cids_.end(), key), self->cids_.end());
    return 0;
}

// ---- packets in and out

void ConnectionCore::send_initial() { after_io(); }

// Feeds one datagram to the library, whose callbacks run inside ngtcp2_conn_read_pkt, and then
// serves the waiters and answers. Datagrams that were still queued when the connection closed are
// ignored.
void ConnectionCore::on_datagram(std::vector<std::uint8_t> datagram, UdpEndpoint from) {
    if (closed_) return;
    ngtcp2_path path{addr_of(local_), addr_of(from), nullptr};
    ngtcp2_pkt_info info{};
    const int rv = ngtcp2_conn_read_pkt(conn_, &path, &info, datagram.data(), datagram.size(), now());
    if (rv != 0) {
        switch (rv) {
        // The peer has closed. Nothing may be sent in the draining period, so this goes straight
        // to finalize and not through fail_with.
        case NGTCP2_ERR_DRAINING:
            finalize(peer_close_text());
            return;
        case NGTCP2_ERR_DROP_CONN:
            finalize("the connection was dropped");
            return;
        // Only this packet was unusable; the connection carries on.
        case NGTCP2_ERR_DISCARD_PKT:
            break;
        case NGTCP2_ERR_CRYPTO:
        case NGTCP2_ERR_CALLBACK_FAILURE:
            // tls_failure_ is filled when check_peer or on_handshake_completed refused the peer;
            // for other TLS failures the alert is the best text there is.
            fail_with(rv, "handshake failed: " +
                              (tls_failure_.empty() ? alert_name(ngtcp2_conn_get_tls_alert(conn_)) : tls_failure_));
            return;
        default:
            fail_with(rv, std::string("protocol error: ") + ngtcp2_strerror(rv));
            return;
        }
    }
    after_io();
}

// Serving comes first because it can grant credit and open streams, and the write that follows
// carries both to the peer.
void ConnectionCore::after_io() {
    service();
    write_packets();
}

void ConnectionCore::send_packet(const std::uint8_t* data, std::size_t length) {
    endpoint_->send(socket_, remote_, data, length);
}

// Sends up to one burst of packets, then completes the writes that got out and re-arms the timer.
// Each turn of the loop offers one stream's unsent bytes, or none, and the library decides what
// fits the packet.
void ConnectionCore::write_packets() {
    if (closed_ || conn_ == nullptr) return;
    std::array<std::uint8_t, max_datagram> buffer;
    ngtcp2_path_storage storage;
    ngtcp2_path_storage_zero(&storage);
    ngtcp2_pkt_info info{};
    const ngtcp2_tstamp ts = now();
    // The mark lasts for one round at most: every round asks the library afresh whether a stream
    // can go on.
    for (auto& [id, s] : streams_) s.blocked = false;
    const std::size_t payload = std::min(max_datagram, ngtcp2_conn_get_max_tx_udp_payload_size(conn_));
    const std::size_t quantum = ngtcp2_conn_get_send_quantum(conn_);
    // With a quantum of 12'000 bytes and a payload of 1'200 this gives 10 packets. A quantum below
    // one payload still allows 1, so acknowledgements get out, and the inner max avoids a division
    // by zero.
    const std::size_t burst = std::clamp<std::size_t>(quantum / std::max<std::size_t>(payload, 1), 1, max_burst);

    std::size_t packets = 0;
    while (packets < burst) {
        // With -1 the library writes only what it has pending itself, such as acknowledgements and
        // window updates.
        std::int64_t stream_id = -1;
        Stream* s = nullptr;
        // Takes the first stream in map order, so one stream is drained or blocked before the next
        // gets a turn.
        for (auto& [id, candidate] : streams_) {
            if (candidate.wants_write() && !candidate.blocked) {
                stream_id = id;
                s = &candidate;
                break;
            }
        }
        std::array<ngtcp2_vec, 16> vecs;
        std::size_t vec_count = 0;
        std::uint32_t flags = NGTCP2_WRITE_STREAM_FLAG_NONE;
        if (s) {
            // MORE lets the library keep a packet open for data of further streams; it then
            // answers NGTCP2_ERR_WRITE_MORE instead of a finished packet.
            flags = NGTCP2_WRITE_STREAM_FLAG_MORE;
            // Lists the bytes not sent yet, `base` being the stream offset at which a chunk
            // starts. With chunks of 100 and 50 bytes and 120 sent, the first ends at 100 and is
            // passed over; the second ends at 150, so its first 20 bytes are skipped and 30 are
            // listed.
            std::uint64_t base = s->chunks_base;
            for (auto& chunk : s->chunks) {
                if (vec_count == vecs.size()) break;
                const std::uint64_t chunk_end = base + chunk.size();
                if (chunk_end > s->sent) {
                    const std::size_t skip = static_cast<std::size_t>(s->sent > base ? s->sent - base : 0);
                    vecs[vec_count++] = {reinterpret_cast<std::uint8_t*>(chunk.data()) + skip, chunk.size() - skip};
                }
                base = chunk_end;
            }
            // The end may be marked only when the list reaches the end of the stream. A full list
            // of 16 pieces does so only if the last of them ends at s->end; otherwise the stream
            // would be cut short.
            const bool all_listed = vec_count < vecs.size() || base == s->end;
            if (s->fin_requested && all_listed) flags |= NGTCP2_WRITE_STREAM_FLAG_FIN;
        }
        ngtcp2_ssize written_data = -1;
        const ngtcp2_ssize n = ngtcp2_conn_writev_stream(conn_, &storage.path, &info, buffer.data(), payload,
                                                         &written_data, flags, stream_id, vecs.data(), vec_count, ts);
        if (n < 0) {
            if (n == NGTCP2_ERR_WRITE_MORE) {
                // The bytes are in the open packet and count as sent, though nothing has left yet.
                // The loop must call the library again to finish that packet.
                s->sent += static_cast<std::uint64_t>(written_data);
                // The library may take only part of the data and then leaves the end mark out, so
                // the end counts as sent only when every byte went along.
                if ((flags & NGTCP2_WRITE_STREAM_FLAG_FIN) && s->sent == s->end) s->fin_sent = true;
                continue;
            }
            if (s && (n == NGTCP2_ERR_STREAM_DATA_BLOCKED || n == NGTCP2_ERR_STREAM_SHUT_WR ||
                      n == NGTCP2_ERR_STREAM_NOT_FOUND)) {
                // Without this mark the search above would pick the same stream again and the loop
                // would not end. Being out of credit is temporary; the other two errors are final
                // for sending and become send_failure.
                s->blocked = true;
                if (n != NGTCP2_ERR_STREAM_DATA_BLOCKED && !s->send_failure)
                    s->send_failure = std::string("the stream cannot be written: ") + ngtcp2_strerror(static_cast<int>(n));
                continue;
            }
            fail_with(static_cast<int>(n), std::string("write failed: ") + ngtcp2_strerror(static_cast<int>(n)));
            return;
        }
        // A value of -1 means that the packet carries no data of this stream.
        if (s && written_data >= 0) {
            s->sent += static_cast<std::uint64_t>(written_data);
            if ((flags & NGTCP2_WRITE_STREAM_FLAG_FIN) && s->sent == s->end) s->fin_sent = true;
        }
        // Nothing is left to send, or the congestion window is full.
        if (n == 0) break;
        send_packet(buffer.data(), static_cast<std::size_t>(n));
        ++packets;
    }
    // Pacing stays off: this version of the library gives no way to learn the next paced send time, so a
    // paced connection would sit idle until its next loss or acknowledgement timer (tens of milliseconds per
    // exchange). The congestion window still bounds every burst.
    // Writes done and ends sent complete their waiters.
    for (auto& [id, s] : streams_) {
        // Each entry holds the stream offset at which its write ends. Writes of 100 and 50 bytes
        // wait for 100 and 150, so 120 bytes sent complete only the first.
        while (!s.writes.empty() && s.writes.front().first <= s.sent) {
            post(std::move(s.writes.front().second), Status());
            s.writes.pop_front();
        }
        if (s.finished && s.fin_sent) post(std::move(s.finished), Status());
        // Runs after the completed writes are taken out, so a write whose bytes all went out still
        // reports success.
        if (s.send_failure) {
            for (auto& w : s.writes) post(std::move(w.second), Status(Error{*s.send_failure}));
            s.writes.clear();
            if (s.finished) post(std::move(s.finished), Status(Error{*s.send_failure}));
        }
    }
    // Sending changes the library's next deadline, so the timer is set again after each round that
    // did not fail.
    arm_timer();
    // A full burst with more to send: carry on after whatever else waits on the strand.
    if (packets == burst && burst == max_burst)
        asio::post(strand_, [self = shared_from_this()] { self->write_packets(); });
}

void ConnectionCore::arm_timer() {
    if (closed_) return;
    const ngtcp2_tstamp expiry = ngtcp2_conn_get_expiry(conn_);
    // The largest value means that the library has no deadline pending.
    if (expiry == UINT64_MAX) {
        timer_.cancel();
        return;
    }
    const ngtcp2_tstamp current = now();
    const auto delay = std::chrono::nanoseconds(expiry > current ? expiry - current : 0);
    // Setting a new expiry cancels the wait before it, whose handler then runs with an error and
    // does nothing. A deadline already past gives a delay of 0.
    timer_.expires_after(delay);
    // The captured pointer keeps the object alive while a wait is pending; finalize ends that by
    // cancelling the timer.
    timer_.async_wait([self = shared_from_this()](const asio::error_code& error) {
        if (!error) self->on_timer();
    });
}

// Both time-outs end the connection without a close packet, by way of finalize; other errors go
// through fail_with, which tries to tell the peer.
void ConnectionCore::on_timer() {
    if (closed_) return;
    const int rv = ngtcp2_conn_handle_expiry(conn_, now());
    if (rv == NGTCP2_ERR_IDLE_CLOSE) return finalize("the connection timed out while idle");
    if (rv == NGTCP2_ERR_HANDSHAKE_TIMEOUT) return finalize("the handshake timed out");
    if (rv != 0) return fail_with(rv, std::string("timer failed: ") + ngtcp2_strerror(rv));
    // Handling the expiry only updates the library's state. The probes, retransmissions or
    // acknowledgements that fell due are produced by this write, which also sets the next timer.
    write_packets();
}

// ---- waiters

void ConnectionCore::service() {
    // established_ is looked at first, so a handshake that succeeded is reported as such even if
    // the connection has closed since.
    if (handshake_waiter_) {
        if (established_)
            post(std::move(handshake_waiter_), Result<std::shared_ptr<ConnectionCore>>(shared_from_this()));
        else if (closed_)
            post(std::move(handshake_waiter_), Result<std::shared_ptr<ConnectionCore>>(Error{close_reason_}));
    }
    // After a close, finalize answers the other waiters with the reason. No library call may be
    // made for them any more.
    if (closed_) return;
    // Pairs the oldest waiter with the oldest untaken stream; what is left over on either side
    // waits for its counterpart.
    while (!accept_waiters_.empty() && !incoming_streams_.empty()) {
        post(std::move(accept_waiters_.front()), Result<BiStream>(BiStream(shared_from_this(), incoming_streams_.front())));
        accept_waiters_.pop_front();
        incoming_streams_.pop_front();
    }
    // Opens are held back until the handshake is through, and for a client that means confirmed by
    // the server.
    while (established_ && !open_waiters_.empty()) {
        std::int64_t id = -1;
        const int rv = ngtcp2_conn_open_bidi_stream(conn_, &id, nullptr);
        if (rv == NGTCP2_ERR_STREAM_ID_BLOCKED) break;  // the peer grants no further stream yet
        if (rv != 0) {
            post(std::move(open_waiters_.front()), Result<BiStream>(Error{ngtcp2_strerror(rv)}));
        } else {
            stream(id);
            post(std::move(open_waiters_.front()), Result<BiStream>(BiStream(shared_from_this(), id)));
        }
        open_waiters_.pop_front();
    }
    for (auto& [id, s] : streams_) service_stream(id, s);
}

// Answers the readers of one stream. Bytes in the inbox come before the end, and the end before a
// failure, so data that arrived ahead of a reset or close is not lost.
void ConnectionCore::service_stream(std::int64_t id, Stream& s) {
    auto credit = [&](std::size_t n) {
        // Both limits must grow by what was taken: without the first this stream would stall,
        // without the second the whole connection. A closed connection needs neither.
        if (n == 0 || closed_) return;
        ngtcp2_conn_extend_max_stream_offset(conn_, id, n);
        ngtcp2_conn_extend_max_offset(conn_, n);
    };
    if (s.some) {
        if (!s.inbox.empty()) {
            // The size is read before the string is moved away, since the credit depends on it.
            const auto n = s.inbox.size();
            post(std::move(s.some), Result<std::optional<std::string>>(std::optional<std::string>(std::move(s.inbox))));
            s.inbox.clear();
            credit(n);
        } else if (s.fin_received) {
            // An empty optional marks the end of the stream; an empty string is never handed out
            // for it.
            post(std::move(s.some), Result<std::optional<std::string>>(std::optional<std::string>()));
        } else if (s.receive_failure) {
            post(std::move(s.some), Result<std::optional<std::string>>(Error{*s.receive_failure}));
        }
    }
    if (s.to_end) {
        if (!s.inbox.empty()) {
            const auto n = s.inbox.size();
            // Credit is given as the bytes are gathered, so a stream longer than its window can
            // still be read whole. `limit` is what bounds the memory then.
            s.gathered += s.inbox;
            s.inbox.clear();
            credit(n);
        }
        // Tested before the end, so a stream that is too long fails even when it is complete. With
        // a limit of 10, exactly 10 bytes pass and 11 fail.
        if (s.gathered.size() > *s.limit) {
            const std::string text = "the stream is longer than " + std::to_string(*s.limit) + " bytes";
            post(std::move(s.to_end), Result<std::string>(Error{text}));
            // Kept so that a later read of this stream fails instead of waiting for bytes that
            // were thrown away.
            s.receive_failure = text;
            s.gathered.clear();
            // Asks the peer to stop sending, as nobody will take the rest.
            ngtcp2_conn_shutdown_stream_read(conn_, id, 0);
        } else if (s.fin_received) {
            post(std::move(s.to_end), Result<std::string>(std::move(s.gathered)));
            s.gathered.clear();
        } else if (s.receive_failure) {
            post(std::move(s.to_end), Result<std::string>(Error{*s.receive_failure}));
        }
    }
}

void ConnectionCore::wait_handshake(Handler<Result<std::shared_ptr<ConnectionCore>>> done) {
    // There is one slot, so a second call would replace a handler still waiting. service() answers
    // at once if the handshake has already ended.
    handshake_waiter_ = std::move(done);
    service();
}

void ConnectionCore::accept_bi(Handler<Result<BiStream>> done) {
    if (closed_) return post(std::move(done), Result<BiStream>(Error{close_reason_}));
    // Queued even when a stream is ready, so that earlier callers are served first.
    accept_waiters_.push_back(std::move(done));
    service();
}

void ConnectionCore::open_bi(Handler<Result<BiStream>> done) {
    if (closed_) return post(std::move(done), Result<BiStream>(Error{close_reason_}));
    open_waiters_.push_back(std::move(done));
    // Writes as well as serving, so that what the library has to tell the peer after the attempt
    // goes out now.
    after_io();
}

void ConnectionCore::wait_closed(Handler<std::string> done) {
    if (closed_) return post(std::move(done), close_reason_);
    closed_waiters_.push_back(std::move(done));
}

// One of the two handlers is given: `to_end` with its limit, or `some`. `limit` must hold a value
// with `to_end`, as service_stream reads it unchecked.
void ConnectionCore::read(std::int64_t id, std::optional<std::size_t> limit, Handler<Result<std::string>> to_end,
                          Handler<Result<std::optional<std::string>>> some) {
    auto& s = stream(id);
    // After a close the bytes still in the inbox are handed out first, then the end if it had
    // arrived, and only then this reason.
    if (closed_ && !s.receive_failure) s.receive_failure = close_reason_;
    if (to_end) {
        s.limit = limit;
        s.to_end = std::move(to_end);
    } else {
        s.some = std::move(some);
    }
    service_stream(id, s);
    // Taking bytes has granted credit; this sends it, or a peer waiting at its window would not go
    // on.
    write_packets();
}

// Queues the bytes and sends what the windows allow; the rest follows in later rounds. The string
// is moved into chunks and stays there until on_acked releases it.
void ConnectionCore::write(std::int64_t id, std::string bytes, Handler<Status> done) {
    auto& s = stream(id);
    if (closed_) return post(std::move(done), Status(Error{close_reason_}));
    if (s.fin_requested) return post(std::move(done), Status(Error{"the stream is already finished"}));
    if (s.send_failure) return post(std::move(done), Status(Error{*s.send_failure}));
    s.end += bytes.size();
    if (!bytes.empty()) s.chunks.push_back(std::move(bytes));
    // An empty write adds no chunk, but its entry still waits for the current end, so it completes
    // after all writes before it.
    s.writes.emplace_back(s.end, std::move(done));
    write_packets();
}

void ConnectionCore::finish(std::int64_t id, Handler<Status> done) {
    auto& s = stream(id);
    if (closed_) return post(std::move(done), Status(Error{close_reason_}));
    if (s.fin_requested) return post(std::move(done), Status(Error{"the stream is already finished"}));
    if (s.send_failure) return post(std::move(done), Status(Error{*s.send_failure}));
    // Set even when bytes are still unsent: write_packets adds the end mark once it lists the last
    // of them. From here on write and finish are refused.
    s.fin_requested = true;
    s.finished = std::move(done);
    write_packets();
}

// ---- ending

std::string ConnectionCore::peer_close_text() {
    ngtcp2_connection_close_error error;
    ngtcp2_conn_get_connection_close_error(conn_, &error);
    std::string reason(reinterpret_cast<const char*>(error.reason), error.reasonlen);
    if (error.type == NGTCP2_CONNECTION_CLOSE_ERROR_CODE_TYPE_APPLICATION)
        return "the peer closed the connection (code " + std::to_string(error.error_code) + ")" +
               (reason.empty() ? "" : ": " + reason);
    // QUIC reserves the codes 0x100 to 0x1ff for TLS alerts, with the alert in the low byte: 0x178
    // gives 0x78, which is alert 120, no application protocol.
    if (error.error_code >= 0x100 && error.error_code < 0x200)
        return "the peer refused the handshake: " + alert_name(error.error_code - 0x100);
    return "the peer closed the connection (transport code " + std::to_string(error.error_code) + ")" +
           (reason.empty() ? "" : ": " + reason);
}

// Ends the connection for an error on this side. A TLS error is sent as its alert, so the peer can
// name the cause; other library errors are mapped to a transport code. `text` stays local, for the
// log and the waiters.
void ConnectionCore::fail_with(int liberr, std::string text) {
    ngtcp2_connection_close_error error;
    ngtcp2_connection_close_error_default(&error);
    if (liberr == NGTCP2_ERR_CRYPTO)
        ngtcp2_connection_close_error_set_transport_error_tls_alert(&error, ngtcp2_conn_get_tls_alert(conn_), nullptr, 0);
    else
        ngtcp2_connection_close_error_set_transport_error_liberr(&error, liberr, nullptr, 0);
    endpoint_->log(LogLevel::Debug, text);
    close_with(error, std::move(text));
}

void ConnectionCore::close(std::string reason) {
    if (closed_) return;
    ngtcp2_connection_close_error error;
    ngtcp2_connection_close_error_default(&error);
    // The peer sees application code 0 and no text; `reason` goes only to the waiters on this
    // side.
    ngtcp2_connection_close_error_set_application_error(&error, 0, nullptr, 0);
    close_with(error, std::move(reason));
}

void ConnectionCore::close_with(const ngtcp2_connection_close_error& error, std::string reason) {
    if (closed_) return;
    // A connection closed before its first packet was read or written has no keys to protect a close with
    // (the transport would abort): it just ends, and its peer's handshake times out.
    if (conn_ && initial_keys_ && !ngtcp2_conn_is_in_closing_period(conn_) &&
        !ngtcp2_conn_is_in_draining_period(conn_)) {
        std::array<std::uint8_t, max_datagram> buffer;
        ngtcp2_path_storage storage;
        ngtcp2_path_storage_zero(&storage);
        ngtcp2_pkt_info info{};
        const auto n = ngtcp2_conn_write_connection_close(conn_, &storage.path, &info, buffer.data(), buffer.size(),
                                                          &error, now());
        // The close packet is sent once; if it is lost, the peer ends by its own time-out.
        if (n > 0) send_packet(buffer.data(), static_cast<std::size_t>(n));
    }
    finalize(std::move(reason));
}

// The one place where the connection becomes closed. Each waiter still pending gets its answer
// here, so none is left hanging.
void ConnectionCore::finalize(std::string reason) {
    if (closed_) return;
    // Set before anything else, since service() below and any work still queued on the strand
    // decide by it.
    closed_ = true;
    close_reason_ = std::move(reason);
    timer_.cancel();
    service();  // the handshake waiter learns of the failure
    for (auto& w : accept_waiters_) post(std::move(w), Result<BiStream>(Error{close_reason_}));
    accept_waiters_.clear();
    for (auto& w : open_waiters_) post(std::move(w), Result<BiStream>(Error{close_reason_}));
    open_waiters_.clear();
    // Writes not fully sent fail with the reason, and their bytes are dropped, since nothing will
    // be sent again. The entries themselves stay, so a later read can still fetch what the inbox
    // holds.
    for (auto& [id, s] : streams_) {
        if (s.to_end) post(std::move(s.to_end), Result<std::string>(Error{close_reason_}));
        if (s.some) post(std::move(s.some), Result<std::optional<std::string>>(Error{close_reason_}));
        for (auto& w : s.writes) post(std::move(w.second), Status(Error{close_reason_}));
        s.writes.clear();
        if (s.finished) post(std::move(s.finished), Status(Error{close_reason_}));
        s.chunks.clear();
    }
    for (auto& w : closed_waiters_) post(std::move(w), close_reason_);
    closed_waiters_.clear();
    // Comes last, after every waiter has been answered; finalize touches no member after it.
    endpoint_->forget(this);
}

}  // namespace platform::p2p
