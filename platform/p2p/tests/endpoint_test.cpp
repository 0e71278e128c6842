/*
 * Runs real endpoints against each other and checks what both sides report: handshakes with
 * matching and mismatched identities, address validation, stream exchanges and read limits,
 * closing, a lossy path and many connections at once. Operations finish through handlers; a test
 * usually passes one taken from a Waiter and then blocks in get() for the outcome. The order of
 * those get() calls matters, because an operation may be unable to finish until the other side has
 * accepted, read or closed. Dropping a connection closes it, so the tests keep both sides alive
 * until the last result they need has arrived.
 */
#include "platform/p2p/endpoint.hpp"

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <asio/ip/udp.hpp>
#include <asio/post.hpp>

#include <atomic>
#include <ctime>
#include <mutex>

#include "p2p_fixture.hpp"
#include "testing/handshake_flood.hpp"

namespace platform::p2p {
namespace {

using testing::P2pTest;
using testing::relay_alpn;
using testing::Waiter;

// An ECDSA P-256 certificate and key: a well-formed TLS identity that is not a node key.
ForeignCredential ecdsa_credential() {
    gnutls_x509_privkey_t key;
    gnutls_x509_privkey_init(&key);
    // The macro packs the curve into the bits argument, so P-256 is picked by name and not by key
    // size.
    gnutls_x509_privkey_generate(key, GNUTLS_PK_ECDSA, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0);
    gnutls_x509_crt_t crt;
    gnutls_x509_crt_init(&crt);
    const unsigned char serial[] = {1};
    gnutls_x509_crt_set_version(crt, 3);
    gnutls_x509_crt_set_serial(crt, serial, 1);
    gnutls_x509_crt_set_activation_time(crt, std::time(nullptr) - 3600);
    gnutls_x509_crt_set_expiration_time(crt, std::time(nullptr) + 3600);
    gnutls_x509_crt_set_dn(crt, "CN=not-a-node", nullptr);
    gnutls_x509_crt_set_key(crt, key);
    gnutls_x509_crt_sign2(crt, crt, key, GNUTLS_DIG_SHA256, 0);
    gnutls_datum_t cert_pem{}, key_pem{};
    gnutls_x509_crt_export2(crt, GNUTLS_X509_FMT_PEM, &cert_pem);
    gnutls_x509_privkey_export2(key, GNUTLS_X509_FMT_PEM, &key_pem);
    // The strings copy the exported bytes by explicit length, so the GnuTLS buffers can be freed
    // before returning.
    ForeignCredential out{std::string(reinterpret_cast<char*>(cert_pem.data), cert_pem.size),
                          std::string(reinterpret_cast<char*>(key_pem.data), key_pem.size)};
    gnutls_free(cert_pem.data);
    gnutls_free(key_pem.data);
    gnutls_x509_crt_deinit(crt);
    gnutls_x509_privkey_deinit(key);
    return out;
}

// The server side of one attempt: the handshake's outcome.
Waiter<Result<Connection>> accept_one(Endpoint& server) {
    // Returns while the accept is still pending, so the caller can start the client afterwards and
    // collect this side's result later.
    Waiter<Result<Connection>> result;
    server.accept([h = result.handler()](std::optional<Incoming> incoming) mutable {
        // An accept that ends without an attempt still has to complete the Waiter, or the caller's
        // get() would block.
        if (!incoming) return h(Result<Connection>(Error{"no attempt"}));
        auto attempt = std::make_shared<Incoming>(std::move(*incoming));
        attempt->handshake(std::move(h));
    });
    return result;
}

// Runs five cases with and without address validation, ten handshakes in all. A refusal has to
// surface on both sides, so each failing case names a piece of the error text expected from the
// client and another from the server.
TEST_F(P2pTest, HandshakeChecksProtocolKeysAndIdentities) {
    // A well-formed id whose secret key is thrown away, so no endpoint in this test can prove it.
    const NodeId stranger = node_id_of(generate_secret_key());
    struct Case {
        const char* name;
        std::string alpn;
        ConnectOptions::ClientAuth auth;
        bool wrong_server_id;
        const char* client_error;  // nullptr: the handshake succeeds
        const char* server_error;
    };
    // The side that finds the fault names it and the other learns only of a refusal: a wrong
    // server id is explained by the client, an ECDSA key by the server.
    const Case cases[] = {
        {"matching protocol", relay_alpn, ConnectOptions::ClientAuth::NodeKey, false, nullptr, nullptr},
        {"another protocol", "vantorel/relay/2", ConnectOptions::ClientAuth::NodeKey, false, "application protocol",
         "handshake failed"},
        {"server is not the node dialled", relay_alpn, ConnectOptions::ClientAuth::NodeKey, true,
         "is not the node id dialled", "refused the handshake"},
        {"client without a key", relay_alpn, ConnectOptions::ClientAuth::None, false, "refused the handshake",
         "handshake failed"},
        {"client with an ECDSA key", relay_alpn, ConnectOptions::ClientAuth::Foreign, false, "refused the handshake",
         "not Ed25519"},
    };
    for (const bool validate : {false, true})
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(validate ? "the server validates addresses first" : "no address validation");
        // Each case binds its own pair of endpoints, so a refused handshake cannot leave state
        // behind for the next case.
        auto server_config = config();
        server_config.validate_addresses = validate;
        auto server = bind(server_config);
        auto client_config = config();
        auto client = bind(client_config);
        auto accepted = accept_one(*server);

        auto options = dial(*server, c.alpn);
        options.auth = c.auth;
        if (c.auth == ConnectOptions::ClientAuth::Foreign) options.foreign = ecdsa_credential();
        // The server and its key are genuine; only the id the client expects is changed, so the
        // refusal has to come from the client.
        if (c.wrong_server_id) options.expected_node_id = stranger;
        Waiter<Result<Connection>> connected;
        client->connect(options, connected.handler());

        // Both outcomes are collected before the first ASSERT can leave the test, so neither
        // handshake is still pending when the checks begin.
        auto client_side = connected.get();
        auto server_side = accepted.get();
        if (!c.client_error) {
            ASSERT_TRUE(client_side) << client_side.error().message;
            ASSERT_TRUE(server_side) << server_side.error().message;
            // Each side's view of the other is compared with an id obtained independently: the
            // client's is derived again from its configured secret key, the server's comes from
            // the endpoint itself.
            EXPECT_EQ(server_side->remote_node_id(), node_id_of(client_config.secret_key));
            EXPECT_EQ(client_side->remote_node_id(), server->node_id());
            EXPECT_EQ(server_side->alpn(), relay_alpn);
        } else {
            ASSERT_FALSE(client_side);
            EXPECT_NE(client_side.error().message.find(c.client_error), std::string::npos) << client_side.error().message;
            ASSERT_FALSE(server_side);
            EXPECT_NE(server_side.error().message.find(c.server_error), std::string::npos) << server_side.error().message;
        }
        server->close();
        client->close();
    }
}

// Initial packets that start handshakes and never go on, then a client that connects: which attempt the
// server hands out first. With address validation an Initial without a token gets a Retry and leaves nothing
// behind, so the flood yields no attempt and the client, which answers the Retry, is the first; an attempt
// that answers the Retry is one; without validation every Initial is one.
TEST_F(P2pTest, AddressValidationKeepsNothingForInitialsThatNeverComeBack) {
    const struct Case {
        const char* name;
        bool validate;
        bool answer_retry;
        const char* first_attempt_from;
    } cases[] = {
        {"validating, the flood never answers", true, false, "127.0.0.1"},
        {"validating, the flood answers the Retry", true, true, "127.0.0.5"},
        {"not validating", false, false, "127.0.0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server_config = config();
        server_config.validate_addresses = c.validate;
        auto server = bind(server_config);
        auto client = bind(config());
        {
            // The flood has its own scope and is gone before the client connects, so any attempt
            // the server kept from it stands ahead of the client's.
            testing_support::HandshakeFlood flood(
                {server->local_addresses().at(0), {"127.0.0.5"}, relay_alpn, 1, 0, c.answer_retry});
            ASSERT_EQ(flood.error(), "");
            ASSERT_TRUE(flood.wait_sent(50));
        }
        Waiter<Result<Connection>> connected;
        client->connect(dial(*server), connected.handler());
        // Accepting starts only now, after the flood, so the first attempt handed out shows what
        // the server had kept in the meantime.
        Waiter<std::optional<Incoming>> first;
        server->accept(first.handler());
        std::optional<Incoming> attempt = first.get();
        ASSERT_TRUE(attempt);
        const std::string from = attempt->remote_address().ip;
        EXPECT_EQ(from, c.first_attempt_from);
        // Declared outside the branch so that the server's connection outlives it. Dropping the
        // connection would close it, perhaps before the client has reported its own result, so the
        // reset comes after that check.
        std::optional<Result<Connection>> server_side;
        if (from == "127.0.0.1") {
            // The client came through its Retry: the handshake completes on both sides.
            Waiter<Result<Connection>> handshake;
            attempt->handshake(handshake.handler());
            server_side = handshake.get();
            ASSERT_TRUE(*server_side) << server_side->error().message;
        }
        attempt.reset();
        if (from == "127.0.0.1") {
            auto client_side = connected.get();
            EXPECT_TRUE(client_side) << client_side.error().message;
        }
        server_side.reset();
        server->close();
        client->close();
        // Here the flood's attempt was taken and the client's was not, so its connect may still be
        // pending until the endpoints close. Its handler is waited for, but either outcome is
        // acceptable.
        if (from != "127.0.0.1") (void)connected.get();
    }
}

// A connected pair: the client's and the server's side of one connection.
struct Pair {
    // Optional, so that a test can destroy one side with reset() and watch how the other side sees
    // it.
    std::optional<Connection> client;
    std::optional<Connection> server;
};

Pair connect_pair(P2pTest& test, Endpoint& client, Endpoint& server) {
    (void)test;
    // The accept is posted before the connect, and both results are awaited only after both
    // operations have started; waiting for one side first would leave the other without a partner.
    auto accepted = accept_one(server);
    Waiter<Result<Connection>> connected;
    ConnectOptions o;
    o.address = server.local_addresses().at(0);
    o.expected_node_id = server.node_id();
    o.alpn = relay_alpn;
    client.connect(o, connected.handler());
    auto c = connected.get();
    auto s = accepted.get();
    // There is no usable Pair to return after a failure, so this ends the whole test program and
    // not just the current test. The message carries the error of whichever side failed.
    if (!c || !s) {
        ADD_FAILURE() << (c ? "" : c.error().message) << " / " << (s ? "" : s.error().message);
        std::abort();
    }
    return {std::move(c.value()), std::move(s.value())};
}

// Blocks until the stream is granted. A test that expects a stream to be held back must call
// open_bi itself, as the one with two streams does.
std::optional<BiStream> open(Connection& connection) {
    Waiter<Result<BiStream>> opened;
    connection.open_bi(opened.handler());
    auto s = opened.get();
    if (!s) return std::nullopt;
    return s.value();
}

// Waits for the write and then for the finish, so it suits only data the peer can take in without
// further action by the caller. A failed write is returned at once and the stream is then left
// unfinished.
Status write_and_finish(BiStream& stream, std::string bytes) {
    Waiter<Status> written, finished;
    stream.write_all(std::move(bytes), written.handler());
    if (auto w = written.get(); !w) return w;
    stream.finish(finished.handler());
    return finished.get();
}

// Blocks until the peer finishes its direction of the stream. The limit is inclusive, and a longer
// message gives an error instead of a shortened string.
Result<std::string> read_all(BiStream& stream, std::size_t limit) {
    Waiter<Result<std::string>> got;
    stream.read_to_end(limit, got.handler());
    return got.get();
}

TEST_F(P2pTest, RequestAndAnswerOnOneStreamWithAnExactReadLimit) {
    auto server = bind(config());
    auto client = bind(config());
    struct Case {
        std::size_t size;
        std::size_t limit;
        bool fits;
    };
    // The sizes surround the limit: 65536 bytes must pass and 65537 must fail. Zero checks that a
    // stream finished without data reads as an empty request, and 300000 goes far beyond the
    // limit.
    for (const Case c : {Case{0, 65536, true}, Case{100, 65536, true}, Case{65535, 65536, true},
                         Case{65536, 65536, true}, Case{65537, 65536, false}, Case{300000, 65536, false}}) {
        SCOPED_TRACE(c.size);
        auto pair = connect_pair(*this, *client, *server);
        auto request = open(*pair.client);
        ASSERT_TRUE(request);
        std::string body(c.size, 'q');
        // The repeating alphabet replaces the fill, so index 27 holds 'b'. Lost or swapped bytes
        // then usually show in the comparison, which a body of equal letters would hide.
        for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
        Waiter<Result<BiStream>> accepted;
        pair.server->accept_bi(accepted.handler());
        // The write completes once the bytes are handed over; a request too long for the reader may then
        // stay unacknowledged, so it is not waited for here.
        Waiter<Status> written, finished;
        request->write_all(body, written.handler());
        // Issued without waiting for the write. The finish has to take effect behind the last byte
        // of the body, or the server would read a request that is too short.
        request->finish(finished.handler());
        auto served = accepted.get();
        ASSERT_TRUE(served) << served.error().message;
        auto got = read_all(served.value(), c.limit);
        if (!c.fits) {
            ASSERT_FALSE(got);
            EXPECT_NE(got.error().message.find("longer than 65536 bytes"), std::string::npos) << got.error().message;
            // Leaves the write and finish results uncollected and drops the pair, which closes
            // this connection; the endpoints stay open for the next case.
            continue;
        }
        ASSERT_TRUE(got) << got.error().message;
        EXPECT_EQ(got.value(), body);
        // Collected only now that the server has read the whole body, since a large write or its
        // finish may depend on the reader making room.
        ASSERT_TRUE(written.get());
        ASSERT_TRUE(finished.get());
        const std::string answer(1024, 'A');
        // The answer travels back on the same stream: finishing the request ended only the
        // client's direction.
        ASSERT_TRUE(write_and_finish(served.value(), answer));
        auto reply = read_all(*request, 1 << 20);
        ASSERT_TRUE(reply) << reply.error().message;
        EXPECT_EQ(reply.value(), answer);
        // Finishing twice is an error.
        Waiter<Status> again;
        served.value().finish(again.handler());
        EXPECT_FALSE(again.get());
    }
    server->close();
    client->close();
}

TEST_F(P2pTest, ReadingPieceByPieceGivesEveryByteThenTheEnd) {
    auto server = bind(config());
    auto client = bind(config());
    auto pair = connect_pair(*this, *client, *server);
    auto stream = open(*pair.client);
    ASSERT_TRUE(stream);
    // Ends the client's direction only. The server can still send on this stream, which the rest
    // of the test relies on.
    ASSERT_TRUE(write_and_finish(*stream, "subscribe"));
    Waiter<Result<BiStream>> accepted;
    pair.server->accept_bi(accepted.handler());
    auto served = accepted.get();
    ASSERT_TRUE(served);
    ASSERT_TRUE(read_all(served.value(), 100));
    // Frames written one at a time, as a subscription pushes events, then the end of the stream.
    std::string expected;
    for (int i = 0; i < 50; ++i) {
        // Frame i carries i * 97 dots, so the lengths run from 7 bytes for frame 0 to 4761 for
        // frame 49, and pieces cannot all line up with one fixed buffer size.
        std::string frame = "frame " + std::to_string(i) + std::string(static_cast<std::size_t>(i) * 97, '.');
        expected += frame;
        Waiter<Status> written;
        served.value().write_all(frame, written.handler());
        ASSERT_TRUE(written.get());
    }
    Waiter<Status> finished;
    served.value().finish(finished.handler());
    // The client has read nothing yet, so all 119215 bytes have to fit into what the connection
    // buffers. Many more or much larger frames could make the test block here or in a write above.
    ASSERT_TRUE(finished.get());
    std::string got;
    for (;;) {
        Waiter<Result<std::optional<std::string>>> piece;
        stream->read_some(piece.handler());
        auto next = piece.get();
        ASSERT_TRUE(next) << next.error().message;
        // An empty optional marks the end of the stream. A piece itself must not be empty, so the
        // two cannot be confused. Pieces need not match frames, which is why only the joined text
        // is compared.
        if (!next.value()) break;
        EXPECT_FALSE(next.value()->empty());
        got += *next.value();
    }
    EXPECT_EQ(got, expected);
    server->close();
    client->close();
}

TEST_F(P2pTest, AnUnfinishedStreamWaitsUntilTheIdleTimeoutClosesTheConnection) {
    // A short idle time-out on the server is what this test is about.
    auto server = bind(config(std::chrono::milliseconds(300)));
    auto client = bind(config(std::chrono::milliseconds(300)));
    auto pair = connect_pair(*this, *client, *server);
    auto request = open(*pair.client);
    ASSERT_TRUE(request);
    Waiter<Status> written;
    // These 14 bytes arrive, but no finish follows, so the server's read_to_end has data and no
    // end to report.
    request->write_all("never finished", written.handler());
    ASSERT_TRUE(written.get());
    Waiter<Result<BiStream>> accepted;
    pair.server->accept_bi(accepted.handler());
    auto served = accepted.get();
    ASSERT_TRUE(served);
    Waiter<Result<std::string>> got;
    served.value().read_to_end(65536, got.handler());
    Waiter<std::string> server_closed;
    // Registered while the connection is still up, next to the pending read, so that the one
    // time-out has to complete both handlers.
    pair.server->closed(server_closed.handler());
    auto result = got.get();
    ASSERT_FALSE(result);
    // The read must fail with the reason for the close and not return the 14 bytes as if they were
    // a complete request.
    EXPECT_NE(result.error().message.find("idle"), std::string::npos) << result.error().message;
    EXPECT_NE(server_closed.get().find("idle"), std::string::npos);
    server->close();
    client->close();
}

TEST_F(P2pTest, ASecondStreamStaysUnacceptedWhileTheFirstIsServed) {
    auto server = bind(config());
    auto client = bind(config());
    auto pair = connect_pair(*this, *client, *server);
    auto first = open(*pair.client);
    ASSERT_TRUE(first);
    ASSERT_TRUE(write_and_finish(*first, "one"));
    Waiter<Result<BiStream>> second;
    // Calls open_bi directly because this stream is meant to stay pending; the open() helper would
    // block here.
    pair.client->open_bi(second.handler());
    Waiter<Result<BiStream>> accepted_first, accepted_second;
    pair.server->accept_bi(accepted_first.handler());
    auto served = accepted_first.get();
    ASSERT_TRUE(served);
    auto request = read_all(served.value(), 100);
    ASSERT_TRUE(request);
    EXPECT_EQ(request.value(), "one");
    // The server is ready to take a second stream before it answers the first, so a missing accept
    // cannot be the reason why none arrives.
    pair.server->accept_bi(accepted_second.handler());
    ASSERT_TRUE(write_and_finish(served.value(), "answer one"));
    auto reply = read_all(*first, 100);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply.value(), "answer one");
    // Both sides have had every chance to exchange a grant for the second stream: a round trip is done.
    EXPECT_FALSE(second.ready());
    EXPECT_FALSE(accepted_second.ready());
    // The close has to complete both pending operations with an error, the client's open and the
    // server's accept; otherwise the two get() calls below would hang.
    pair.client->close();
    EXPECT_FALSE(second.get());
    EXPECT_FALSE(accepted_second.get());
    server->close();
    client->close();
}

TEST_F(P2pTest, ACloseByEitherSideIsSeenByTheOther) {
    auto server = bind(config());
    auto client = bind(config());
    struct Case {
        const char* name;
        bool client_closes;
        bool by_drop;
    };
    for (const Case c : {Case{"client closes", true, false}, Case{"server closes", false, false},
                         Case{"client drops its connection", true, true}, Case{"server drops its connection", false, true}}) {
        SCOPED_TRACE(c.name);
        auto pair = connect_pair(*this, *client, *server);
        // References to the optionals inside the pair, so the reset() below destroys the
        // connection itself and not a copy.
        auto& closer = c.client_closes ? pair.client : pair.server;
        auto& other = c.client_closes ? pair.server : pair.client;
        Waiter<std::string> seen;
        // Registered before the close, so the handler is in place whichever way the connection
        // ends. The expected text is the same for an explicit close and for a drop.
        other->closed(seen.handler());
        if (c.by_drop)
            closer.reset();
        else
            closer->close();
        EXPECT_NE(seen.get().find("the peer closed the connection"), std::string::npos);
    }
    server->close();
    client->close();
}

TEST_F(P2pTest, ClosingTheEndpointEndsTheAttemptsAndItsConnections) {
    auto server = bind(config());
    auto client = bind(config());
    auto pair = connect_pair(*this, *client, *server);
    Waiter<std::string> client_saw;
    pair.client->closed(client_saw.handler());
    // One accept is pending when the endpoint closes and another is made afterwards. Both have to
    // complete with no attempt, which is how an accept loop learns to stop.
    Waiter<std::optional<Incoming>> next;
    server->accept(next.handler());
    server->close();
    EXPECT_FALSE(next.get().has_value());
    Waiter<std::optional<Incoming>> after;
    server->accept(after.handler());
    EXPECT_FALSE(after.get().has_value());
    EXPECT_NE(client_saw.get().find("the peer closed the connection"), std::string::npos);
    client->close();
}

// Forwards datagrams between a client and a server, dropping every fifth and sending neighbours in swapped
// order, so only retransmission and reordering make a transfer complete.
class LossyForwarder {
public:
    LossyForwarder(asio::io_context& io, asio::ip::udp::endpoint server)
        : socket_(io, asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)), server_(server) {
        // Queues the first receive; nothing is forwarded until the io_context runs.
        receive();
    }
    std::uint16_t port() const { return socket_.local_endpoint().port(); }
    void close() {
        // Closing is posted so that it runs on the thread that uses the socket. The pending
        // receive then completes with an error and is not renewed, so run() gets to return. The
        // object must stay alive until then.
        asio::post(socket_.get_executor(), [this] { socket_.close(); });
    }
    std::atomic<int> dropped{0};

private:
    void receive() {
        socket_.async_receive_from(asio::buffer(buffer_), from_, [this](const asio::error_code& error, std::size_t n) {
            if (error) return;
            // The direction follows from the sender: whatever does not come from the server counts
            // as the client, and its latest address gets the replies. One forwarder therefore
            // serves one client.
            const bool from_server = from_ == server_;
            if (!from_server) client_ = from_;
            // Each direction has its own held datagram, so a swap never sends anything back to its
            // sender. A held one leaves only when another in the same direction is forwarded, so
            // the last of a burst may wait for a retransmission.
            auto& held = from_server ? held_to_client_ : held_to_server_;
            const auto to = from_server ? client_ : server_;
            std::vector<char> datagram(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(n));
            // One counter covers both directions. If datagrams 1 to 7 all go one way, they leave
            // as 2, 1, 4, 3, 7, 6, with number 5 dropped.
            if (++count_ % 5 == 0) {
                ++dropped;
            } else if (held.empty()) {
                held = std::move(datagram);  // sent after the next one
            } else {
                // A failed send is ignored because it amounts to one more lost datagram.
                asio::error_code ignored;
                socket_.send_to(asio::buffer(datagram), to, 0, ignored);
                socket_.send_to(asio::buffer(held), to, 0, ignored);
                held.clear();
            }
            // Renewed only after the datagram is dealt with, since buffer_ and from_ are shared by
            // all receives and the next one overwrites them.
            receive();
        });
    }

    asio::ip::udp::socket socket_;
    asio::ip::udp::endpoint server_, client_, from_;
    std::array<char, 65536> buffer_{};
    std::vector<char> held_to_client_, held_to_server_;
    int count_ = 0;
};

TEST_F(P2pTest, AMegabyteCrossesALossyReorderingPath) {
    auto server = bind(config());
    auto client = bind(config());
    const auto server_address = server->local_addresses().at(0);
    // The forwarder's handlers all run on one strand of their own: its socket is not shared across threads.
    asio::io_context forwarder_io;
    LossyForwarder forwarder(forwarder_io, {asio::ip::make_address(server_address.ip), server_address.port});
    std::thread forwarder_thread([&] { forwarder_io.run(); });

    auto accepted = accept_one(*server);
    ConnectOptions o;
    // The client dials the forwarder's port but still expects the server's id. The handshake
    // succeeds because identity rests on the key and not on the address.
    o.address = {"127.0.0.1", forwarder.port()};
    o.expected_node_id = server->node_id();
    o.alpn = relay_alpn;
    Waiter<Result<Connection>> connected;
    client->connect(o, connected.handler());
    auto client_side = connected.get();
    ASSERT_TRUE(client_side) << client_side.error().message;
    auto server_side = accepted.get();
    ASSERT_TRUE(server_side) << server_side.error().message;

    std::string payload(1 << 20, '\0');
    // A generator with a fixed start value gives the same varied bytes in every run. The unsigned
    // arithmetic wraps at 32 bits, and the top eight bits of each state become one byte.
    std::uint32_t state = 12345;
    for (auto& ch : payload) {
        state = state * 1664525u + 1013904223u;
        ch = static_cast<char>(state >> 24);
    }
    auto stream = open(client_side.value());
    ASSERT_TRUE(stream);
    Waiter<Result<BiStream>> served;
    server_side->accept_bi(served.handler());
    Waiter<Status> written, finished;
    stream->write_all(payload, written.handler());
    stream->finish(finished.handler());
    auto incoming = served.get();
    ASSERT_TRUE(incoming);
    // Twice the payload size, so the read limit plays no part in this test.
    auto got = read_all(incoming.value(), 2 << 20);
    ASSERT_TRUE(got) << got.error().message;
    // Compared as a bool so that a mismatch does not print two strings of a megabyte each.
    EXPECT_TRUE(got.value() == payload) << "the transfer arrived altered";
    // Guards the test itself: without a dropped datagram, the transfer would prove nothing about
    // recovery from loss.
    EXPECT_GT(forwarder.dropped.load(), 0);

    // Assigning an error destroys the connection held in each result, so both are gone before
    // their endpoints close. The forwarder stops last and can carry the closing datagrams until
    // then.
    client_side = Result<Connection>(Error{"done"});
    server_side = Result<Connection>(Error{"done"});
    server->close();
    client->close();
    forwarder.close();
    forwarder_thread.join();
}

TEST_F(P2pTest, TwoHundredConnectionsInParallelEachCompleteAnExchange) {
    auto server_config = config();
    // One stream per connection is all this exchange needs, since the answer returns on the stream
    // that brought the request.
    server_config.max_incoming_bidi_streams = 1;
    auto server = bind(server_config);
    auto client = bind(config());
    constexpr int count = 200;

    // The server answers every stream with its request reversed.
    std::function<void()> serve;
    std::mutex kept_mutex;
    // Holds the server's connections for the length of the test. Without it the last reference
    // could go while an answer is still on its way, and dropping a connection closes it.
    std::vector<std::shared_ptr<Connection>> kept;
    serve = [&] {
        server->accept([&](std::optional<Incoming> incoming) {
            if (!incoming) return;
            // Asks for the next attempt before starting this handshake, so that handshakes overlap
            // instead of running one by one. The chain ends when an accept brings no attempt, as
            // after a close.
            serve();
            auto attempt = std::make_shared<Incoming>(std::move(*incoming));
            attempt->handshake([&](Result<Connection> connection) {
                if (!connection) return;
                auto shared = std::make_shared<Connection>(std::move(connection.value()));
                {
                    // Handshake handlers of different connections may run at the same time, so the
                    // shared vector is changed only under the mutex.
                    std::lock_guard lock(kept_mutex);
                    kept.push_back(shared);
                }
                shared->accept_bi([](Result<BiStream> stream) {
                    if (!stream) return;
                    // Each following handler captures this pointer, which keeps the stream alive
                    // from the read through the write to the finish.
                    auto s = std::make_shared<BiStream>(stream.value());
                    s->read_to_end(1000, [s](Result<std::string> request) {
                        if (!request) return;
                        std::string answer(request.value().rbegin(), request.value().rend());
                        s->write_all(answer, [s](Status) { s->finish([](Status) {}); });
                    });
                });
            });
        });
    };
    serve();

    // Both vectors get their full size before the first connect. Handler i touches only element i,
    // and nothing reallocates while handlers are running, so no lock is needed here.
    std::vector<Waiter<Result<std::string>>> answers(count);
    std::vector<std::shared_ptr<Connection>> clients(count);
    for (int i = 0; i < count; ++i) {
        auto o = dial(*server);
        client->connect(o, [&, i](Result<Connection> connection) {
            // A failed connect or open is passed on as the answer, so the loop below reports it
            // for that index instead of blocking in get().
            if (!connection) return answers[i].handler()(Result<std::string>(Error{connection.error().message}));
            clients[i] = std::make_shared<Connection>(std::move(connection.value()));
            clients[i]->open_bi([&, i](Result<BiStream> stream) {
                if (!stream) return answers[i].handler()(Result<std::string>(Error{stream.error().message}));
                auto s = std::make_shared<BiStream>(stream.value());
                s->write_all("request " + std::to_string(i), [s, &answers, i](Status) {
                    // The reply is read only after the request is finished, because the server
                    // answers once it has seen the end of the stream.
                    s->finish([s, &answers, i](Status) { s->read_to_end(1000, answers[i].handler()); });
                });
            });
        });
    }
    for (int i = 0; i < count; ++i) {
        auto answer = answers[i].get();
        ASSERT_TRUE(answer) << i << ": " << answer.error().message;
        // The index makes each request different, so an answer that reached the wrong connection
        // would show: "request 17" has to come back as "71 tseuqer".
        const std::string expected = "request " + std::to_string(i);
        EXPECT_EQ(answer.value(), std::string(expected.rbegin(), expected.rend()));
    }
    clients.clear();
    server->close();
    client->close();
    serve = nullptr;
    std::lock_guard lock(kept_mutex);
    kept.clear();
}

}  // namespace
}  // namespace platform::p2p
