#include "platform/http/client.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "testing/compress.hpp"
#include "testing/http_server.hpp"

namespace platform::http {
namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::ScriptedResponse;

Request get(const HttpServer& server, std::string path = "/") {
    Request request;
    request.url = server.url(path);
    // Generous: a test that checks a time-out shortens it against a server that stays silent on purpose.
    request.timeouts.connect = 30s;
    request.timeouts.read = 30s;
    request.timeouts.write = 30s;
    return request;
}

std::vector<std::string> read_all_lines(Response& response, std::optional<HttpError>* failure = nullptr) {
    std::vector<std::string> lines;
    for (;;) {
        auto line = response.read_line();
        if (!line) {
            if (failure)
                *failure = line.error();
            return lines;
        }
        if (!line.value())
            return lines;
        lines.push_back(*line.value());
    }
}

TEST(HttpClient, GetReturnsStatusHeadersAndBodyAndSendsNoDefaultHeaders) {
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(200, "hello", "text/plain").header("X-Thing", "1"));
    auto response = send(get(server, "/a?b=c"));
    ASSERT_TRUE(response) << response.error().description;
    EXPECT_EQ(response.value().status(), 200);
    EXPECT_EQ(response.value().header("x-thing"), "1");
    auto body = response.value().read_to_end();
    ASSERT_TRUE(body);
    EXPECT_EQ(body.value(), "hello");

    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "GET");
    EXPECT_EQ(recorded[0].target, "/a?b=c");
    for (const char* absent : {"Accept", "Expect", "Content-Type", "User-Agent", "Accept-Encoding"})
        EXPECT_FALSE(recorded[0].header(absent)) << absent;
}

TEST(HttpClient, LargePostCarriesItsBodyWithoutExpectOrAccept) {
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(200, "{}"));
    Request request = get(server, "/post");
    request.method = "POST";
    request.body = std::string(2 * 1024 * 1024, 'x');
    request.headers = {{"authorization", "Bearer t"}, {"content-type", "application/json"}};
    auto response = send(request);
    ASSERT_TRUE(response) << response.error().description;
    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "POST");
    EXPECT_EQ(recorded[0].body.size(), request.body.size());
    EXPECT_FALSE(recorded[0].header("Expect"));
    EXPECT_FALSE(recorded[0].header("Accept"));
    EXPECT_EQ(recorded[0].header("Content-Type"), "application/json");
    EXPECT_EQ(recorded[0].header("Authorization"), "Bearer t");
}

TEST(HttpClient, ErrorStatusesAndRedirectsAreOrdinaryResponses) {
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(500, R"({"error":"boom"})"));
    server.enqueue(ScriptedResponse::with_body(302, "").header("Location", "/elsewhere"));
    auto failed = send(get(server));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed.value().status(), 500);
    EXPECT_EQ(failed.value().read_to_end().value(), R"({"error":"boom"})");
    auto redirected = send(get(server));
    ASSERT_TRUE(redirected);
    EXPECT_EQ(redirected.value().status(), 302);
    EXPECT_EQ(server.request_count(), 2u);
}

TEST(HttpClient, RedirectsAreFollowedUpToTheHopLimitAsGets) {
    // Every redirect status that is followed, each hop a relative or absolute Location.
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(301, "").header("Location", "/one"));
    server.enqueue(ScriptedResponse::with_body(302, "").header("Location", server.url("/two")));
    server.enqueue(ScriptedResponse::with_body(303, "").header("Location", "three?x=1"));
    server.enqueue(ScriptedResponse::with_body(307, "").header("Location", "/four"));
    server.enqueue(ScriptedResponse::with_body(308, "").header("Location", "/five"));
    server.enqueue(ScriptedResponse::with_body(200, "arrived", "text/plain"));
    Request request = get(server, "/start");
    request.method = "POST";
    request.body = "payload";
    request.headers = {{"Authorization", "Bearer secret"}};
    request.max_redirects = 5;
    auto response = send(request);
    ASSERT_TRUE(response) << response.error().description;
    EXPECT_EQ(response.value().status(), 200);
    EXPECT_EQ(response.value().read_to_end().value(), "arrived");

    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 6u);
    std::vector<std::string> targets;
    for (const auto& r : recorded)
        targets.push_back(r.method + " " + r.target + " " + r.body);
    EXPECT_EQ(targets, (std::vector<std::string>{"POST /start payload", "GET /one ", "GET /two ",
                                                 "GET /three?x=1 ", "GET /four ", "GET /five "}));
    for (const auto& r : recorded)
        EXPECT_EQ(r.header("Authorization"), "Bearer secret") << r.target;
}

TEST(HttpClient, ARedirectBeyondTheHopLimitIsAnError) {
    HttpServer server;
    server.set_handler([](const testing_support::RecordedRequest&) {
        return ScriptedResponse::with_body(302, "").header("Location", "/again");
    });
    Request request = get(server);
    request.max_redirects = 5;
    auto result = send(request);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::TooManyRedirects) << result.error().description;
    EXPECT_EQ(server.request_count(), 6u);  // the first request and five hops; the sixth hop is not taken

    // Without a hop limit a redirect is an ordinary response, and one without a Location always is.
    request.max_redirects = 0;
    auto unfollowed = send(request);
    ASSERT_TRUE(unfollowed);
    EXPECT_EQ(unfollowed.value().status(), 302);
    HttpServer bare;
    bare.enqueue(ScriptedResponse::with_body(301, "moved"));
    Request no_location = get(bare);
    no_location.max_redirects = 5;
    auto kept = send(no_location);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept.value().status(), 301);
}

TEST(HttpClient, AuthorizationStaysWithTheFirstAddress) {
    HttpServer first, other;
    first.enqueue(ScriptedResponse::with_body(302, "").header("Location", other.url("/elsewhere")));
    other.enqueue(ScriptedResponse::with_body(302, "").header("Location", first.url("/back")));
    first.enqueue(ScriptedResponse::with_body(200, "ok"));
    Request request = get(first, "/start");
    request.headers = {{"authorization", "Bearer secret"}, {"X-Trace", "7"}};
    request.max_redirects = 5;
    auto response = send(request);
    ASSERT_TRUE(response) << response.error().description;
    EXPECT_EQ(response.value().status(), 200);

    auto at_other = other.requests();
    ASSERT_EQ(at_other.size(), 1u);
    EXPECT_FALSE(at_other[0].header("Authorization"));
    EXPECT_EQ(at_other[0].header("X-Trace"), "7");
    // Once dropped on the way, the token is not sent again, even back at the first address.
    auto at_first = first.requests();
    ASSERT_EQ(at_first.size(), 2u);
    EXPECT_EQ(at_first[0].header("Authorization"), "Bearer secret");
    EXPECT_FALSE(at_first[1].header("Authorization"));
}

TEST(HttpClient, TheTotalTimeoutSpansTheWholeRedirectChain) {
    // Each hop alone is well inside the limit; together they are not.
    HttpServer server;
    server.set_handler([](const testing_support::RecordedRequest&) {
        return ScriptedResponse::with_body(302, "").header("Location", "/next").delay_head(300ms);
    });
    Request request = get(server);
    request.max_redirects = 5;
    request.timeouts.total = 700ms;
    auto result = send(request);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::TimedOut) << result.error().description;
    EXPECT_LE(server.request_count(), 3u);
}

TEST(HttpClient, LinesAreSplitAcrossChunksAsTheyArrive) {
    HttpServer server;
    server.enqueue(
        ScriptedResponse::streamed().chunk("data: a\r\nda").delay(30ms).chunk("ta: b\n\n").chunk("tail"));
    auto response = send(get(server));
    ASSERT_TRUE(response);
    std::optional<HttpError> failure;
    EXPECT_EQ(read_all_lines(response.value(), &failure),
              (std::vector<std::string>{"data: a", "data: b", "", "tail"}));
    EXPECT_FALSE(failure);
}

// A bounded line fails as soon as more than its bound arrived without a line feed, without waiting for the
// rest (here the server never sends it); lines up to the bound are read as they are.
TEST(HttpClient, LineLongerThanItsBoundFailsOnceThatMuchArrived) {
    HttpServer server;
    server.enqueue(ScriptedResponse::streamed().chunk("12345678\nabcdefgh").chunk("ij").stall());
    Request request = get(server);
    request.timeouts.read = 60s;
    auto response = send(request);
    ASSERT_TRUE(response);
    auto first = response.value().read_line(8);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.value(), "12345678");
    auto second = response.value().read_line(8);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, ErrorKind::InvalidData);
    EXPECT_EQ(second.error().description, "line longer than 8 bytes");
}

TEST(HttpClient, StreamFailuresHaveTheirKinds) {
    struct Case {
        const char* name;
        ScriptedResponse script;
        ErrorKind kind;
    };
    std::vector<Case> cases;
    cases.push_back({"stall", ScriptedResponse::streamed().sse_line("data: 1").stall(), ErrorKind::TimedOut});
    cases.push_back({"malformed chunk", ScriptedResponse::streamed().sse_line("data: 1").raw("zz\r\nxx\r\n"),
                     ErrorKind::InvalidInput});
    cases.push_back({"closed mid-stream", ScriptedResponse::streamed().sse_line("data: 1").close_abruptly(),
                     ErrorKind::UnexpectedEof});
    cases.push_back({"reset", ScriptedResponse::streamed().sse_line("data: 1").delay(20ms).reset(),
                     ErrorKind::ConnectionReset});
    for (auto& c : cases) {
        HttpServer server;
        server.enqueue(c.script);
        Request request = get(server);
        if (c.kind == ErrorKind::TimedOut) request.timeouts.read = 150ms;
        auto started = std::chrono::steady_clock::now();
        auto response = send(request);
        ASSERT_TRUE(response) << c.name << ": " << response.error().description;
        std::optional<HttpError> failure;
        auto lines = read_all_lines(response.value(), &failure);
        EXPECT_EQ(lines, std::vector<std::string>{"data: 1"}) << c.name;
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(error_kind_name(failure->kind), error_kind_name(c.kind))
            << c.name << ": " << failure->description;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << c.name;
    }
}

TEST(HttpClient, FailuresBeforeTheResponseHeadAreTransportErrors) {
    Request refused;
    refused.url = "http://127.0.0.1:" + std::to_string(testing_support::unused_loopback_port()) + "/";
    auto result = send(refused);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::ConnectionRefused) << result.error().description;

    HttpServer server;
    server.enqueue(ScriptedResponse::hang_up());
    auto hung_up = send(get(server));
    ASSERT_FALSE(hung_up);
    EXPECT_EQ(hung_up.error().kind, ErrorKind::UnexpectedEof) << hung_up.error().description;

    server.enqueue(ScriptedResponse::with_body(200, "late").delay_head(5s));
    Request slow = get(server);
    slow.timeouts.read = 100ms;
    auto timed_out = send(slow);
    ASSERT_FALSE(timed_out);
    EXPECT_EQ(timed_out.error().kind, ErrorKind::TimedOut);
}

TEST(HttpClient, UploadThatStopsMovingHitsTheWriteTimeout) {
    HttpServer server;
    server.refuse_to_read_bodies();
    Request request = get(server, "/upload");
    request.method = "POST";
    request.body = std::string(64 * 1024 * 1024, 'x');
    request.timeouts.write = 200ms;
    request.timeouts.read = 60s;
    auto started = std::chrono::steady_clock::now();
    auto result = send(request);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::TimedOut) << result.error().description;
    EXPECT_EQ(result.error().description, "timed out while sending the request");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);  // far below the read limit
    EXPECT_EQ(server.request_count(), 1u);
}

TEST(HttpClient, AddressGuardRefusesBeforeAnyByteIsSent) {
    HttpServer server;
    Request request = get(server);
    std::vector<std::string> asked;
    request.address_guard = [&](const PeerAddress& peer) {
        asked.push_back(peer.ip + ":" + std::to_string(peer.port));
        return false;
    };
    auto result = send(request);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::PermissionDenied);
    EXPECT_EQ(asked, std::vector<std::string>{"127.0.0.1:" + std::to_string(server.port())});
    EXPECT_EQ(server.request_count(), 0u);
}

// A header that cannot be sent as asked is refused, never cut short or split: a NUL would end the value
// where it is handed on, a line break would start a header of the peer's choosing.
TEST(HttpClient, HeaderWithLineBreakOrNulIsRefused) {
    using namespace std::string_literals;
    const Header refused[] = {{"X-Evil", "a\r\nInjected: 1"},
                              {"X-Evil", "a\nb"},
                              {"X-Evil", "a\rb"},
                              {"Authorization", "Bearer abc\0def"s},
                              {"X-E\0vil"s, "a"}};
    HttpServer server;
    for (const Header& header : refused) {
        Request request = get(server);
        request.headers = {header};
        auto result = send(request);
        ASSERT_FALSE(result) << header.value;
        EXPECT_EQ(result.error().kind, ErrorKind::InvalidInput) << header.value;
    }
    EXPECT_EQ(server.request_count(), 0u);
}

// A body is decoded from its Content-Encoding only when the request asks for it, and only then is
// Accept-Encoding sent. An encoding the client cannot decode fails the read with its name; nothing of the
// body is handed over as if it were text.
TEST(HttpClient, BodiesAreDecodedFromTheirContentEncodingWhenAsked) {
    const std::string page = "<p>line one</p>\n<p>zweite Zeile, 한국어</p>\n" + std::string(20000, 'z') + "\nend";
    struct Case {
        const char* name;
        const char* encoding;  // the response's Content-Encoding, none when null
        std::string sent;      // the body as the server sends it
        BodyEncoding asked;
        bool streamed;         // sent in small chunks rather than with a length
        std::optional<std::string> body;  // what the reader gets, or none for a failed read
        const char* failure_names = "";
    };
    const std::string gzipped = testing_support::gzip_compress(page);
    const Case cases[] = {
        {"gzip", "gzip", gzipped, BodyEncoding::Decoded, false, page},
        {"gzip in the old name", "x-gzip", gzipped, BodyEncoding::Decoded, false, page},
        {"gzip in small chunks", "gzip", gzipped, BodyEncoding::Decoded, true, page},
        {"deflate", "deflate", testing_support::zlib_compress(page), BodyEncoding::Decoded, false, page},
        {"upper case", "GZIP", gzipped, BodyEncoding::Decoded, false, page},
        {"identity", "identity", page, BodyEncoding::Decoded, false, page},
        {"none", nullptr, page, BodyEncoding::Decoded, false, page},
        {"gzip twice", "gzip, gzip", testing_support::gzip_compress(gzipped), BodyEncoding::Decoded, false, page},
        {"unknown", "compress", "\x1f\x9d\x90zz", BodyEncoding::Decoded, false, std::nullopt, "\"compress\""},
        {"unknown after a known one", "gzip, snappy", gzipped, BodyEncoding::Decoded, true, std::nullopt,
         "\"snappy\""},
        {"not asked", "gzip", gzipped, BodyEncoding::AsSent, false, gzipped},
    };
    for (const Case& c : cases) {
        HttpServer server;
        ScriptedResponse response = ScriptedResponse::with_body(200, c.sent, "text/html");
        if (c.streamed) {
            response = ScriptedResponse::streamed(200, "text/html");
            for (std::size_t at = 0; at < c.sent.size(); at += 7) response.chunk(c.sent.substr(at, 7));
        }
        if (c.encoding) response.header("Content-Encoding", c.encoding);
        server.enqueue(std::move(response));
        Request request = get(server);
        request.body_encoding = c.asked;
        auto sent = send(std::move(request));
        ASSERT_TRUE(sent) << c.name << ": " << sent.error().description;
        auto body = sent.value().read_to_end();
        if (c.body) {
            ASSERT_TRUE(body) << c.name << ": " << body.error().description;
            EXPECT_EQ(body.value(), *c.body) << c.name;
        } else {
            ASSERT_FALSE(body) << c.name;
            EXPECT_NE(body.error().description.find(c.failure_names), std::string::npos)
                << c.name << ": " << body.error().description;
        }
        const auto offered = server.requests().at(0).header("Accept-Encoding");
        EXPECT_EQ(offered.has_value(), c.asked == BodyEncoding::Decoded) << c.name;
        if (offered) {
            EXPECT_NE(offered->find("gzip"), std::string::npos) << c.name << ": " << *offered;
            EXPECT_NE(offered->find("deflate"), std::string::npos) << c.name << ": " << *offered;
        }
    }
}

// Lines are cut from the decoded body, so a line bound counts decoded bytes too.
TEST(HttpClient, LinesOfADecodedBodyAreItsDecodedLines) {
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(200, testing_support::gzip_compress("a\nbb\n" + std::string(5000, 'c')),
                                               "text/plain")
                       .header("Content-Encoding", "gzip"));
    Request request = get(server);
    request.body_encoding = BodyEncoding::Decoded;
    auto sent = send(std::move(request));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent.value().read_line(10).value(), std::optional<std::string>("a"));
    EXPECT_EQ(sent.value().read_line(10).value(), std::optional<std::string>("bb"));
    auto long_line = sent.value().read_line(1000);
    ASSERT_FALSE(long_line);
    EXPECT_EQ(long_line.error().kind, ErrorKind::InvalidData);
}

// An address must name its scheme: one without it is refused before anything is sent, so a credential
// meant for an encrypted address never goes out in the clear on libcurl's guess of plain http.
TEST(HttpClient, AnAddressWithoutItsSchemeIsRefusedBeforeAnyByteIsSent) {
    HttpServer server;
    const std::string host_and_port = "127.0.0.1:" + std::to_string(server.port());
    for (const std::string& url : {host_and_port + "/api", "localhost:" + std::to_string(server.port()) + "/api",
                                   std::string("admin.example/api"), "ftp://" + host_and_port + "/x",
                                   "gopher://" + host_and_port + "/x"}) {
        Request request = get(server);
        request.url = url;
        request.headers = {{"Authorization", "Bearer secret"}};
        auto result = send(std::move(request));
        ASSERT_FALSE(result) << url;
        EXPECT_EQ(result.error().kind, ErrorKind::InvalidUrl) << url;
    }
    EXPECT_EQ(server.request_count(), 0u);
    server.enqueue(ScriptedResponse::with_body(200, "ok", "text/plain"));
    EXPECT_TRUE(send(get(server, "/api"))) << "the same address with its scheme is sent";
}

TEST(HttpClient, UrlHelpers) {
    struct Case {
        const char* url;
        bool loopback;
        const char* scheme;
    } cases[] = {
        {"http://127.0.0.1:8080/v1", true, "http"},
        {"http://localhost/v1", true, "http"},
        {"HTTP://LocalHost", true, "http"},
        {"http://[::1]:9/", true, "http"},
        {"http://127.2.3.4", true, "http"},
        {"https://api.example.com/v1", false, "https"},
        {"http://10.0.0.1", false, "http"},
        {"http://127.0.0.1.example.com", false, "http"},
        {"not a url", false, ""},
        {"127.0.0.1:8080/v1", false, ""},
        {"gopher://h/x", false, "gopher"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_loopback_url(c.url), c.loopback) << c.url;
        EXPECT_EQ(url_scheme(c.url), c.scheme) << c.url;
    }
}

}  // namespace
}  // namespace platform::http
