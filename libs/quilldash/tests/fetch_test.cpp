/*
 * Exercises page loading over real loopback sockets, first plain HTTP through fetch_resource, then
 * TLS through tls_exchange and read_response. Most tests start a local server on its own port,
 * queue or compute its answers, run the load, and compare the result with the body they expect, an
 * empty optional meaning that the load failed. The servers also record what reached them, so a
 * test can tell a load that was refused early from one that failed after a request. Tests about
 * names pass a FetchSettings whose callback stands in for the resolver. The TLS tests open the
 * socket themselves and hand it to tls_exchange with one fixed request.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/net/loopback.hpp"
#include "quilldash/net.hpp"
#include "testing/http_server.hpp"
#include "testing/tls_server.hpp"

namespace quilldash {
namespace {

using testing_support::HttpServer;
using testing_support::ScriptedResponse;

// The path is appended as it stands, so an empty one gives an address that ends at the port with
// no slash, which the first case of SendsTheExactRequest relies on.
std::string loopback(std::uint16_t port, std::string_view path = "") {
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

// A server that keeps the exact bytes of one request and answers it with fixed bytes.
class RawServer {
  public:
    explicit RawServer(std::string response) : response_(std::move(response)) {
        std::string error;
        // Port 0 lets the system pick a free port, so the real number has to be read from the
        // listener before it moves into the thread.
        auto listener = platform::net::LoopbackListener::bind(0, error);
        if (!listener) throw std::runtime_error(error);
        port_ = listener->port();
        // The thread works on this object through its pointer. That pointer stays valid because
        // the class can be neither copied nor moved, and the destructor joins before the members
        // go away.
        thread_ = std::thread([this, l = std::move(*listener)]() mutable {
            auto stream = l.accept();
            if (!stream) return;
            stream->set_read_timeout(std::chrono::seconds(30));
            char buffer[4096];
            // The search covers everything received so far, so an end marker split over two reads
            // is still found. If the client stops early, the loop ends and the response is written
            // all the same.
            while (request_.find("\r\n\r\n") == std::string::npos) {
                long n = stream->read_some(buffer, sizeof buffer);
                if (n <= 0) break;
                request_.append(buffer, static_cast<std::size_t>(n));
            }
            stream->write_all(response_);
        });
    }
    ~RawServer() { join(); }
    std::uint16_t port() const { return port_; }
    // Joining first means that the thread has finished writing request_, so no lock is needed.
    // Call it only after the client has made its request, since it waits for the thread to end.
    const std::string& request() {
        join();
        return request_;
    }

  private:
    // Runs from both request() and the destructor. The check keeps the second call from joining a
    // finished thread again, which would throw.
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    std::string response_;
    std::string request_;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// The whole request is compared, so the order and spelling of the headers and the absence of extra
// ones are all fixed here. An empty path has to become a slash, and the query keeps its %20
// undecoded.
TEST(FetchResource, SendsTheExactRequest) {
    struct Case {
        const char* path;
        const char* request_line;
    };
    const Case cases[] = {
        {"", "GET / HTTP/1.1"},
        {"/a/b?x=1&y=%20#fragment", "GET /a/b?x=1&y=%20 HTTP/1.1"},
    };
    for (const Case& c : cases) {
        RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        auto body = fetch_resource(loopback(server.port(), c.path), 4);
        EXPECT_EQ(body, "ok") << c.path;
        // The ephemeral port is connected, but neither it nor the fragment is sent.
        EXPECT_EQ(server.request(), std::string(c.request_line) +
                                        "\r\nHost: 127.0.0.1\r\nUser-Agent: quilldash/0.1\r\nAccept: */*\r\n"
                                        "Connection: close\r\n\r\n");
    }
}

// A length shorter than the data cuts the body, while data that ends too early is kept: in the cut
// chunk case, "ab" and the two bytes that came of a promised nine give "abcd". A coding list that
// starts with gzip leaves the body untouched, chunk framing included.
TEST(FetchResource, Bodies) {
    struct Case {
        const char* name;
        ScriptedResponse response;
        // Empty optional and empty string differ here: the first expects a failed load, the second
        // a successful one without content, as for 204.
        std::optional<std::string> body;
    };
    Case cases[] = {
        {"content length shorter", ScriptedResponse::raw_response("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcde"),
         "abc"},
        {"content length longer", ScriptedResponse::raw_response("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabcde"),
         "abcde"},
        {"chunked", ScriptedResponse::streamed(200, "text/css").chunk("a{").chunk("color:red}"), "a{color:red}"},
        {"gzip then chunked left alone",
         ScriptedResponse::raw_response("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n"),
         "1\r\nx\r\n0\r\n\r\n"},
        {"cut chunk keeps the partial data",
         ScriptedResponse::raw_response("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n9\r\ncd"), "abcd"},
        {"dropped connection keeps what came",
         ScriptedResponse::raw_response("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial").close_abruptly(),
         "partial"},
        {"204 is success", ScriptedResponse::with_body(204, "", ""), ""},
        {"404 fails", ScriptedResponse::with_body(404, "missing", "text/plain"), std::nullopt},
        {"bad status line", ScriptedResponse::raw_response("HTTP/1.1 OK\r\n\r\nbody"), std::nullopt},
        {"no empty line after the head", ScriptedResponse::raw_response("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nok"),
         std::nullopt},
        {"nothing at all", ScriptedResponse::hang_up(), std::nullopt},
    };
    // Not const, because the scripted response is moved out of the table into the server. Each row
    // can be used only once.
    for (Case& c : cases) {
        HttpServer server;
        server.enqueue(std::move(c.response));
        EXPECT_EQ(fetch_resource(server.url("/r"), 4), c.body) << c.name;
    }
}

TEST(FetchResource, FollowsAtMostFourRedirects) {
    struct Case {
        int redirects;
        bool succeeds;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{4, true}, Case{5, false}}) {
        HttpServer server;
        // Atomic because the handler has to answer while the test's own thread waits inside
        // fetch_resource.
        std::atomic<int> served{0};
        server.set_handler([&](const testing_support::RecordedRequest&) {
            const int n = served++;
            // With four redirects the targets run /start/page, /start/next0, /dir/step1,
            // /dir/next2, /dir/step3, and the last of these gets the final body.
            if (n < c.redirects) {
                // Alternate relative and absolute-path targets.
                return ScriptedResponse::with_body(n % 2 ? 301 : 302, "", "")
                    .header("Location", n % 2 ? "/dir/step" + std::to_string(n) : "next" + std::to_string(n));
            }
            return ScriptedResponse::with_body(200, "final", "text/plain");
        });
        auto body = fetch_resource(server.url("/start/page"), 4);
        EXPECT_EQ(body.has_value(), c.succeeds) << c.redirects;
        if (c.succeeds) {
            EXPECT_EQ(*body, "final");
        }
        auto requests = server.requests();
        // The first request is not counted as a redirect, so a budget of 4 allows five requests.
        // With five redirects the fifth request is answered by one more redirect, which is not
        // followed.
        ASSERT_EQ(requests.size(), static_cast<std::size_t>(std::min(c.redirects, 4) + 1)) << c.redirects;
        // A relative target replaces only the last path segment, and one that starts with a slash
        // replaces the whole path.
        if (c.redirects >= 2) {
            EXPECT_EQ(requests[1].target, "/start/next0");
            EXPECT_EQ(requests[2].target, "/dir/step1");
        }
    }
}

// The body of the redirect is not handed out as if it were the page, and the single request shows
// that nothing is retried.
TEST(FetchResource, RedirectWithoutLocationFails) {
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(302, "moved", "text/plain"));
    EXPECT_EQ(fetch_resource(server.url("/"), 4), std::nullopt);
    EXPECT_EQ(server.request_count(), 1u);
}

// A budget of 0 still allows the first request; only following its answer is ruled out.
TEST(FetchResource, ARedirectWithNoBudgetLeftFails) {
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(302, "", "").header("Location", "/x"));
    EXPECT_EQ(fetch_resource(server.url("/"), 0), std::nullopt);
}

// Without a Content-Length the body would run until the connection closes, which this server never
// does. Only the size cap ends the load, and it gives a failure, not a truncated body.
TEST(FetchResource, StreamWithoutEndFailsAtTheCap) {
    HttpServer server;
    server.enqueue(ScriptedResponse::raw_response("HTTP/1.1 200 OK\r\n\r\n").repeat_forever(std::string(65536, 'x')));
    EXPECT_EQ(fetch_resource(server.url("/"), 4), std::nullopt);
}

// The head takes 19 bytes, so the whole response is 45 bytes below max_response_bytes and fits
// whether or not the cap counts the head.
TEST(FetchResource, AResponseJustUnderTheCapLoads) {
    const std::string body(max_response_bytes - 64, 'y');
    HttpServer server;
    server.enqueue(ScriptedResponse::raw_response("HTTP/1.1 200 OK\r\n\r\n" + body));
    auto loaded = fetch_resource(server.url("/"), 4);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->size(), body.size());
}

// The resolver always answers with nothing, so each load fails, and the recorded lookups show how
// far the address got. An empty list means that it was turned down before any lookup. The port is
// 80 for http unless the address names one.
TEST(FetchResource, NamesGoToTheResolverAndFailuresFailTheLoad) {
    struct Case {
        const char* address;
        std::vector<std::pair<std::string, std::uint16_t>> lookups;
    };
    const Case cases[] = {
        {"http://no.such.host/x", {{"no.such.host", 80}}},
        {"https://no.such.host:8443/x", {{"no.such.host", 8443}}},
        {"http://example.com:abc/x", {{"example.com:abc", 80}}},  // looked up whole, colon included
        {"http://host:65536/x", {}},                              // invalid before any lookup
        {"http:///x", {}},
        {"mailto://x", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::uint16_t>> lookups;
        FetchSettings settings;
        settings.resolve = [&](const std::string& host, std::uint16_t port) {
            lookups.emplace_back(host, port);
            return std::optional<platform::net::ResolvedAddress>{};
        };
        EXPECT_EQ(fetch_resource(c.address, 4, settings), std::nullopt) << c.address;
        EXPECT_EQ(lookups, c.lookups) << c.address;
    }
}

// The Host header carries the name as written, capitals included, and leaves out the port although
// the connection goes to it.
TEST(FetchResource, ResolvedNameIsConnectedAndSentAsHost) {
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(200, "named", "text/plain"));
    FetchSettings settings;
    settings.resolve = [](const std::string&, std::uint16_t) {
        platform::net::ResolvedAddress address;
        platform::net::parse_address("127.0.0.1", address);
        return std::optional{address};
    };
    EXPECT_EQ(fetch_resource("http://Pages.Example:" + std::to_string(server.port()) + "/a", 4, settings), "named");
    ASSERT_EQ(server.request_count(), 1u);
    EXPECT_EQ(server.requests()[0].header("Host"), "Pages.Example");
}

TEST(FetchResource, RefusedConnectionFails) {
    EXPECT_EQ(fetch_resource(loopback(testing_support::unused_loopback_port(), "/"), 4), std::nullopt);
}

// The host "h" matches none of the certificates' names on purpose: tls_exchange checks the
// certificate against its own host argument and sends these bytes unchanged.
const std::string request = "GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n";

// Opens the plain socket that tls_exchange takes over. The time limits keep a stalled handshake
// from blocking the run for good.
platform::net::TcpStream connect_to(std::uint16_t port) {
    platform::net::ResolvedAddress address;
    platform::net::parse_address("127.0.0.1", address);
    auto stream = platform::net::connect_tcp(address, port, std::chrono::seconds(30));
    if (!stream) throw std::runtime_error("no connection");
    stream->set_read_timeout(std::chrono::seconds(30));
    stream->set_write_timeout(std::chrono::seconds(30));
    return std::move(*stream);
}

// Each row pairs the certificate the server shows with the name the client asks for. Trust in the
// authority alone is not enough: the name must match too, without regard to capitals, and a
// certificate for a DNS name does not cover an IP address.
TEST(TlsExchange, VerifiesTheAuthorityAndTheName) {
    using testing_support::TlsIdentity;
    const auto trusting_test_authority = TlsClientConfig::with_anchors(testing_support::test_authority_pem());
    ASSERT_TRUE(trusting_test_authority);
    struct Case {
        const char* name;
        TlsIdentity identity;
        std::string host;
        bool succeeds;
    };
    const Case cases[] = {
        {"ip literal", TlsIdentity::Loopback, "127.0.0.1", true},
        {"dns name", TlsIdentity::DnsName, "quilldash.test", true},
        {"dns name in capitals", TlsIdentity::DnsName, "QuillDash.Test", true},
        {"certificate for another name", TlsIdentity::OtherName, "127.0.0.1", false},
        {"certificate for another dns name", TlsIdentity::OtherName, "quilldash.test", false},
        {"dns certificate asked by ip", TlsIdentity::DnsName, "127.0.0.1", false},
        {"unknown authority", TlsIdentity::UnknownAuthority, "127.0.0.1", false},
        {"invalid server name", TlsIdentity::Loopback, "bad name!", false},
    };
    for (const Case& c : cases) {
        testing_support::TlsServer server(c.identity);
        server.enqueue("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
        auto raw = tls_exchange(connect_to(server.port()), c.host, request, *trusting_test_authority);
        EXPECT_EQ(raw.has_value(), c.succeeds) << c.name;
        if (raw) {
            auto response = read_response(*raw);
            ASSERT_TRUE(response) << c.name;
            EXPECT_EQ(response->body, "hello") << c.name;
            ASSERT_EQ(server.request_heads().size(), 1u);
            // The recorded head lacks its closing empty line, so it is put back before the
            // comparison.
            EXPECT_EQ(server.request_heads()[0] + "\r\n\r\n", request);
        } else {
            // The request may leave only after the certificate has been accepted, so a failed
            // handshake must leave no head on the server.
            EXPECT_TRUE(server.request_heads().empty()) << c.name;
        }
    }
}

// This response has no Content-Length, so its end is the end of the connection. The server closes
// without the TLS closing alert, and the bytes that came before must still be returned.
TEST(TlsExchange, CloseWithoutNotifyKeepsTheBytes) {
    const auto config = TlsClientConfig::with_anchors(testing_support::test_authority_pem());
    testing_support::TlsServer server(testing_support::TlsIdentity::Loopback);
    server.close_without_notify();
    server.enqueue("HTTP/1.1 200 OK\r\n\r\nuntil the end");
    auto raw = tls_exchange(connect_to(server.port()), "127.0.0.1", request, *config);
    ASSERT_TRUE(raw);
    EXPECT_EQ(read_response(*raw)->body, "until the end");
}

TEST(TlsExchange, SharedConfigurationTrustsOnlyThePublicRoots) {
    // The shared configuration never trusts the test authority, so the loader's https load fails.
    testing_support::TlsServer server(testing_support::TlsIdentity::Loopback);
    EXPECT_EQ(fetch_resource("https://127.0.0.1:" + std::to_string(server.port()) + "/", 4), std::nullopt);
    // One connection without a request head places the failure in the handshake, not in the
    // address or the connect.
    EXPECT_EQ(server.connection_count(), 1u);
    EXPECT_TRUE(server.request_heads().empty());
    // Both calls must return the same object, so the configuration is built once and shared.
    EXPECT_EQ(&tls_client_config(), &tls_client_config());
    EXPECT_EQ(TlsClientConfig::with_anchors("not a certificate"), nullptr);
}

}  // namespace
}  // namespace quilldash
