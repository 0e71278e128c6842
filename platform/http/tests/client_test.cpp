/*
 * Runs the HTTP client's send() against scripted loopback servers and compares both sides: what
 * the caller gets back and what the server recorded. A typical test enqueues responses, builds a
 * Request with get(), sends it and then reads the body as lines or as a whole. Failures before the
 * response head come out of send(), while later ones come out of the body reads, and the tests
 * keep the two apart. For names that are not loopback ones, InstalledLookup replaces the
 * process-wide host lookup and NoEnvironmentProxy clears the proxy variables, so both must live as
 * long as the requests they serve.
 */
#include "platform/http/client.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/net/resolve.hpp"
#include "testing/child.hpp"
#include "testing/compress.hpp"
#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"

namespace platform::http {
namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::ScriptedResponse;

// No total limit, redirect limit, address guard or decoding is set here; a test that needs one
// adds it to the returned request.
Request get(const HttpServer& server, std::string path = "/") {
    Request request;
    request.url = server.url(path);
    // Generous: a test that checks a time-out shortens it against a server that stays silent on purpose.
    request.timeouts.connect = 30s;
    request.timeouts.read = 30s;
    request.timeouts.write = 30s;
    return request;
}

// Keeps the lines read before a failure, so a test can check both what arrived and how it ended.
// On a clean end `failure` stays as the caller passed it, which lets an empty optional mean that
// no error occurred.
std::vector<std::string> read_all_lines(Response& response, std::optional<HttpError>* failure = nullptr) {
    std::vector<std::string> lines;
    for (;;) {
        // The result has two layers: the outer one is empty when the read failed, and the inner
        // optional is empty at the end of the body. An empty line is neither, being a present but
        // empty string, so it is kept.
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
    // The streamed text is evaluated only when the assertion fails, so error() is not called on a
    // response that succeeded.
    ASSERT_TRUE(response) << response.error().description;
    EXPECT_EQ(response.value().status(), 200);
    // Sent as "X-Thing" and asked for as "x-thing": response header names are matched without
    // regard to case.
    EXPECT_EQ(response.value().header("x-thing"), "1");
    auto body = response.value().read_to_end();
    ASSERT_TRUE(body);
    EXPECT_EQ(body.value(), "hello");

    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "GET");
    EXPECT_EQ(recorded[0].target, "/a?b=c");
    // libcurl adds an Accept header of its own unless told otherwise, so its absence has to be
    // brought about by the client. Host is not in the list because HTTP/1.1 requires it.
    for (const char* absent : {"Accept", "Expect", "Content-Type", "User-Agent", "Accept-Encoding"})
        EXPECT_FALSE(recorded[0].header(absent)) << absent;
}

TEST(HttpClient, LargePostCarriesItsBodyWithoutExpectOrAccept) {
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(200, "{}"));
    Request request = get(server, "/post");
    request.method = "POST";
    // Two mebibytes, because libcurl by itself announces a large HTTP/1.1 upload with "Expect:
    // 100-continue" and waits for the server's go-ahead. A small body would not show whether the
    // client turns that off.
    request.body = std::string(2 * 1024 * 1024, 'x');
    request.headers = {{"authorization", "Bearer t"}, {"content-type", "application/json"}};
    auto response = send(request);
    ASSERT_TRUE(response) << response.error().description;
    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "POST");
    // The request was passed as an lvalue, so its body is still here to compare with after the
    // send.
    EXPECT_EQ(recorded[0].body.size(), request.body.size());
    EXPECT_FALSE(recorded[0].header("Expect"));
    EXPECT_FALSE(recorded[0].header("Accept"));
    EXPECT_EQ(recorded[0].header("Content-Type"), "application/json");
    EXPECT_EQ(recorded[0].header("Authorization"), "Bearer t");
}

TEST(HttpClient, ErrorStatusesAndRedirectsAreOrdinaryResponses) {
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(500, R"({"error":"boom"})"));
    // The request sets no redirect limit, so this 302 must come back as it is. A client that
    // followed it would make a third request, which the count at the end would show.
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
    // Five redirects against a limit of five: the limit is inclusive, and the sixth request still
    // brings the final page.
    server.enqueue(ScriptedResponse::with_body(301, "").header("Location", "/one"));
    server.enqueue(ScriptedResponse::with_body(302, "").header("Location", server.url("/two")));
    // A relative Location without a leading slash resolves against the address that sent it:
    // "three?x=1" received from /two becomes /three?x=1, query included.
    server.enqueue(ScriptedResponse::with_body(303, "").header("Location", "three?x=1"));
    // The method has been GET since the first hop, so these last two statuses show that a GET
    // stays a GET; they do not cover a POST answered directly with 307 or 308.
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
    // Method, target and body go into one string, so a single comparison covers them for the whole
    // chain. An empty body leaves the trailing space seen in the expected GET entries.
    for (const auto& r : recorded)
        targets.push_back(r.method + " " + r.target + " " + r.body);
    EXPECT_EQ(targets, (std::vector<std::string>{"POST /start payload", "GET /one ", "GET /two ",
                                                 "GET /three?x=1 ", "GET /four ", "GET /five "}));
    // The hops all stay on one host and port, so the credential goes along each time, also when
    // the Location was absolute.
    for (const auto& r : recorded)
        EXPECT_EQ(r.header("Authorization"), "Bearer secret") << r.target;
}

TEST(HttpClient, ARedirectBeyondTheHopLimitIsAnError) {
    HttpServer server;
    // A handler rather than queued responses, because the redirects must not run out: the hop
    // limit alone may end this chain.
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
    // The limit would allow a hop, but a 301 that names no target leaves nothing to follow, so it
    // is handed to the caller and is not an error.
    no_location.max_redirects = 5;
    auto kept = send(no_location);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept.value().status(), 301);
}

TEST(HttpClient, AuthorizationStaysWithTheFirstAddress) {
    // Both servers run at once on loopback and so differ by port. A change of port alone is
    // therefore enough to count as another address.
    HttpServer first, other;
    first.enqueue(ScriptedResponse::with_body(302, "").header("Location", other.url("/elsewhere")));
    other.enqueue(ScriptedResponse::with_body(302, "").header("Location", first.url("/back")));
    first.enqueue(ScriptedResponse::with_body(200, "ok"));
    Request request = get(first, "/start");
    // The name is in lower case on purpose: the header to be withheld must be recognised in
    // whatever case the caller wrote it. X-Trace is the control that shows other headers still
    // travel.
    request.headers = {{"authorization", "Bearer secret"}, {"X-Trace", "7"}};
    request.max_redirects = 5;
    auto response = send(request);
    ASSERT_TRUE(response) << response.error().description;
    EXPECT_EQ(response.value().status(), 200);

    auto at_other = other.requests();
    // Stops the test before the indexing below if the hop was never made.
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
        // Requests start at about 0, 300 and 600 ms, so the limit of 700 ms falls inside the
        // third. A limit restarted at each hop would never fire and the chain would end as
        // TooManyRedirects.
        return ScriptedResponse::with_body(302, "").header("Location", "/next").delay_head(300ms);
    });
    Request request = get(server);
    request.max_redirects = 5;
    request.timeouts.total = 700ms;
    auto result = send(request);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::TimedOut) << result.error().description;
    // An upper bound rather than an exact count, since a slow machine may get through fewer hops
    // before the time is up.
    EXPECT_LE(server.request_count(), 3u);
}

TEST(HttpClient, LinesAreSplitAcrossChunksAsTheyArrive) {
    HttpServer server;
    // The chunk borders fall inside "data" and the pause makes the two halves arrive apart, so the
    // client has to hold "da" until "ta: b" completes it. The final "tail" has no line feed and
    // becomes a line when the body ends.
    server.enqueue(
        ScriptedResponse::streamed().chunk("data: a\r\nda").delay(30ms).chunk("ta: b\n\n").chunk("tail"));
    auto response = send(get(server));
    ASSERT_TRUE(response);
    std::optional<HttpError> failure;
    EXPECT_EQ(read_all_lines(response.value(), &failure),
              (std::vector<std::string>{"data: a", "data: b", "", "tail"}));
    // The end of the last chunk must read as a normal end, not as an error after the unfinished
    // line.
    EXPECT_FALSE(failure);
}

// A bounded line fails as soon as more than its bound arrived without a line feed, without waiting for the
// rest (here the server never sends it); lines up to the bound are read as they are.
TEST(HttpClient, LineLongerThanItsBoundFailsOnceThatMuchArrived) {
    HttpServer server;
    // With a bound of 8, "12345678" fits exactly. "abcdefgh" also holds 8 bytes and could still be
    // ended by a line feed; "ij" brings the count to 10 and settles it.
    server.enqueue(ScriptedResponse::streamed().chunk("12345678\nabcdefgh").chunk("ij").stall());
    Request request = get(server);
    // Long enough that the stalled server cannot bring about the error by a read time-out; only
    // the bound can explain a failure here.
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

// Each script sends a good head and one whole line before it breaks. So send() succeeds, the line
// is delivered, and the failure shows up in the read that follows.
TEST(HttpClient, StreamFailuresHaveTheirKinds) {
    struct Case {
        const char* name;
        ScriptedResponse script;
        ErrorKind kind;
    };
    std::vector<Case> cases;
    cases.push_back({"stall", ScriptedResponse::streamed().sse_line("data: 1").stall(), ErrorKind::TimedOut});
    // "zz" stands where a hexadecimal chunk size belongs, so the framing itself is broken and the
    // kind is InvalidInput. It must not pass for an end of the body.
    cases.push_back({"malformed chunk", ScriptedResponse::streamed().sse_line("data: 1").raw("zz\r\nxx\r\n"),
                     ErrorKind::InvalidInput});
    // The connection closes without the zero-size chunk that ends a chunked body. That missing
    // chunk is the only sign that the stream was incomplete.
    cases.push_back({"closed mid-stream", ScriptedResponse::streamed().sse_line("data: 1").close_abruptly(),
                     ErrorKind::UnexpectedEof});
    // The pause lets the line be received before the reset, because a reset can make the receiving
    // side discard data that was not read yet.
    cases.push_back({"reset", ScriptedResponse::streamed().sse_line("data: 1").delay(20ms).reset(),
                     ErrorKind::ConnectionReset});
    for (auto& c : cases) {
        HttpServer server;
        server.enqueue(c.script);
        Request request = get(server);
        // Only the stall needs a short limit. The other cases keep the 30 seconds, so that a
        // time-out cannot hide the error they are about.
        if (c.kind == ErrorKind::TimedOut) request.timeouts.read = 150ms;
        auto started = std::chrono::steady_clock::now();
        auto response = send(request);
        ASSERT_TRUE(response) << c.name << ": " << response.error().description;
        std::optional<HttpError> failure;
        auto lines = read_all_lines(response.value(), &failure);
        EXPECT_EQ(lines, std::vector<std::string>{"data: 1"}) << c.name;
        ASSERT_TRUE(failure) << c.name;
        // Comparing names instead of enum values makes a mismatch readable in the test output.
        EXPECT_EQ(error_kind_name(failure->kind), error_kind_name(c.kind))
            << c.name << ": " << failure->description;
        // Below the 30 second limits, so a failure that was only noticed when a limit ran out
        // would be caught.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << c.name;
    }
}

TEST(HttpClient, FailuresBeforeTheResponseHeadAreTransportErrors) {
    Request refused;
    // Nothing listens on this port, so the connection is turned down at once and no time-out needs
    // to be set.
    refused.url = "http://127.0.0.1:" + std::to_string(testing_support::unused_loopback_port()) + "/";
    auto result = send(refused);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::ConnectionRefused) << result.error().description;

    HttpServer server;
    // The server takes the request and closes without a single response byte. With no head there
    // is no Response to return, so the error comes from send() itself.
    server.enqueue(ScriptedResponse::hang_up());
    auto hung_up = send(get(server));
    ASSERT_FALSE(hung_up);
    EXPECT_EQ(hung_up.error().kind, ErrorKind::UnexpectedEof) << hung_up.error().description;

    server.enqueue(ScriptedResponse::with_body(200, "late").delay_head(5s));
    Request slow = get(server);
    // The head comes after 5 seconds and the read limit is 100 ms: waiting for the first response
    // bytes counts as reading, not as connecting.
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
    // Must be more than the socket buffers on both sides can hold. A smaller body would be
    // swallowed by them, the upload would appear finished, and the write limit would never come
    // into play.
    request.body = std::string(64 * 1024 * 1024, 'x');
    request.timeouts.write = 200ms;
    // Set far apart from the write limit so that the elapsed time below tells which of the two
    // ended the request.
    request.timeouts.read = 60s;
    auto started = std::chrono::steady_clock::now();
    auto result = send(request);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::TimedOut) << result.error().description;
    // The kind is TimedOut for several limits, so the text is what identifies the sending phase.
    EXPECT_EQ(result.error().description, "timed out while sending the request");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);  // far below the read limit
    // The server did see the request, so the time was lost in the upload and not in connecting.
    EXPECT_EQ(server.request_count(), 1u);
}

TEST(HttpClient, AddressGuardRefusesBeforeAnyByteIsSent) {
    HttpServer server;
    Request request = get(server);
    std::vector<std::string> asked;
    // The guard is handed the numeric address and port about to be used, not the text of the URL.
    // Returning false ends the request as PermissionDenied.
    request.address_guard = [&](const PeerAddress& peer) {
        asked.push_back(peer.ip + ":" + std::to_string(peer.port));
        return false;
    };
    auto result = send(request);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::PermissionDenied);
    // Asked exactly once: a refusal is final and is not followed by another try at the same
    // address.
    EXPECT_EQ(asked, std::vector<std::string>{"127.0.0.1:" + std::to_string(server.port())});
    EXPECT_EQ(server.request_count(), 0u);
}

// A header that cannot be sent as asked is refused, never cut short or split: a NUL would end the value
// where it is handed on, a line break would start a header of the peer's choosing.
TEST(HttpClient, HeaderWithLineBreakOrNulIsRefused) {
    using namespace std::string_literals;
    // The values with a NUL carry the s suffix because a plain literal converted to std::string
    // would stop there: "Bearer abc" would be sent as a valid header and nothing would be tested.
    // The last entry puts the NUL into the name instead.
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
    // Checked once after the loop: none of the refused requests may have reached the server, not
    // even with the bad header left out.
    EXPECT_EQ(server.request_count(), 0u);
}

// A body is decoded from its Content-Encoding only when the request asks for it, and only then is
// Accept-Encoding sent. An encoding the client cannot decode fails the read with its name; nothing of the
// body is handed over as if it were text.
TEST(HttpClient, BodiesAreDecodedFromTheirContentEncodingWhenAsked) {
    // Non-ASCII text, a long run of one letter and an ending without a line feed, so that a
    // comparison of the whole body shows a wrong byte, length or ending.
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
    // Content-Encoding lists encodings in the order they were applied, so decoding starts at the
    // last. "gzip, gzip" is unwrapped twice, and "gzip, snappy" fails on snappy although the bytes
    // sent are plain gzip. The AsSent case expects the compressed bytes untouched.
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
            // The streamed form replaces the whole response, so it has to be chosen before
            // Content-Encoding is added below.
            response = ScriptedResponse::streamed(200, "text/html");
            // Seven bytes is less than gzip's fixed header of ten, so even the header arrives
            // split and the decoder must carry its state from one chunk to the next.
            for (std::size_t at = 0; at < c.sent.size(); at += 7) response.chunk(c.sent.substr(at, 7));
        }
        if (c.encoding) response.header("Content-Encoding", c.encoding);
        server.enqueue(std::move(response));
        Request request = get(server);
        request.body_encoding = c.asked;
        auto sent = send(std::move(request));
        // The head is fine even when the encoding is unknown, so send() succeeds and status and
        // headers stay available; only reading the body fails.
        ASSERT_TRUE(sent) << c.name << ": " << sent.error().description;
        auto body = sent.value().read_to_end();
        if (c.body) {
            ASSERT_TRUE(body) << c.name << ": " << body.error().description;
            EXPECT_EQ(body.value(), *c.body) << c.name;
        } else {
            ASSERT_FALSE(body) << c.name;
            // The expected name includes its quotation marks, so the message has to single out the
            // one encoding that failed.
            EXPECT_NE(body.error().description.find(c.failure_names), std::string::npos)
                << c.name << ": " << body.error().description;
        }
        const auto offered = server.requests().at(0).header("Accept-Encoding");
        // The header must be present exactly when decoding was asked for. Offering it for AsSent
        // would invite a compressed body that the caller has to unpack.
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
    // The 5000 letters shrink to far fewer than 1000 bytes on the wire, so the last read can only
    // fail if the bound is applied after decoding.
    server.enqueue(ScriptedResponse::with_body(200, testing_support::gzip_compress("a\nbb\n" + std::string(5000, 'c')),
                                               "text/plain")
                       .header("Content-Encoding", "gzip"));
    Request request = get(server);
    request.body_encoding = BodyEncoding::Decoded;
    auto sent = send(std::move(request));
    ASSERT_TRUE(sent);
    // The bound belongs to the single read, not to the response: it may change from one call to
    // the next, as here from 10 to 1000.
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
    // The first three have no scheme; in the "localhost:" form the host even stands where a scheme
    // would. The last two do name one, but not one the client speaks, and they get the same
    // InvalidUrl.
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
    // The control: the same server answers once the scheme is there, so the refusals above were
    // due to the address and not to an unreachable server.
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

// The process's host lookup while it lives: `answer` gives a host's address, and a host it gives none
// for waits until the test ends, as behind a DNS server that never answers.
class InstalledLookup {
  public:
    // The installed function holds its own reference to the state. A lookup still blocked in it
    // when this object is destroyed can therefore wake up and use the mutex and the condition
    // variable without touching freed memory.
    explicit InstalledLookup(std::function<std::optional<std::string>(const std::string& host)> answer)
        : state_(std::make_shared<State>()) {
        platform::net::install_host_lookup([state = state_, answer = std::move(answer)](const std::string& host,
                                                                                        std::uint16_t) {
            // The lock is held while `answer` runs, so `answer` must not call asked() on this
            // object: the mutex is not recursive and the thread would wait for itself.
            std::unique_lock lock(state->mutex);
            // Recorded before the answer is known, so a test can see that a lookup has begun while
            // it is still hanging.
            state->asked.push_back(host);
            if (auto address = answer(host)) {
                platform::net::ResolvedAddress found;
                platform::net::parse_address(*address, found);
                return platform::net::Resolved{std::vector<platform::net::ResolvedAddress>{found}};
            }
            // Waiting gives up the mutex, so asked() and further lookups keep working meanwhile.
            // The predicate covers wake-ups without cause and a `done` that was set before the
            // wait began.
            state->released.wait(lock, [&] { return state->done; });
            return platform::net::Resolved{platform::net::ResolveError{"no answer"}};
        });
    }
    ~InstalledLookup() {
        // The hook is taken out first, then the blocked lookups are let go. `done` is set under
        // the mutex so that a waiter cannot test it, find it false and then miss the notification.
        platform::net::install_host_lookup({});
        std::lock_guard lock(state_->mutex);
        state_->done = true;
        state_->released.notify_all();
    }
    // Returns a copy made under the lock, because a lookup may add to the list while the caller
    // looks at it.
    std::vector<std::string> asked() const {
        std::lock_guard lock(state_->mutex);
        return state_->asked;
    }

  private:
    // Kept apart from the class so that it can outlive it; the members are used with `mutex` held.
    struct State {
        std::mutex mutex;
        std::condition_variable released;
        bool done = false;
        std::vector<std::string> asked;
    };
    std::shared_ptr<State> state_;
};

// No proxy of the developer's environment reaches a test that names hosts other than loopback ones.
struct NoEnvironmentProxy {
    // Both spellings of the four variables are covered, since libcurl reads most of them in lower
    // and upper case.
    testing_support::ScopedEnv vars[8] = {{"http_proxy", nullptr},  {"HTTP_PROXY", nullptr}, {"https_proxy", nullptr},
                                          {"HTTPS_PROXY", nullptr}, {"all_proxy", nullptr},  {"ALL_PROXY", nullptr},
                                          {"no_proxy", nullptr},    {"NO_PROXY", nullptr}};
};

// Gives -1 when `before` does not occur, which no real waiting time can equal, so a missing phrase
// fails the comparison with the least time. Reading stops at the first character that is no digit,
// so a unit may follow the number.
long number_after(const std::string& text, const std::string& before) {
    const std::size_t at = text.find(before);
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + before.size());
}

// A host lookup that never answers is ended by the request's stop and by its time-outs, and the text of a
// time-out names the time that passed.
TEST(HttpClient, AHostLookupThatNeverAnswersEndsWithTheStopAndTheTimeOuts) {
    NoEnvironmentProxy no_proxy;
    // Gives no host an address, so each lookup blocks until this object is destroyed. Whatever
    // ends a request below must come from the client.
    InstalledLookup lookup([](const std::string&) { return std::nullopt; });
    struct Case {
        const char* name;
        Timeouts timeouts;
        bool stopped;
        ErrorKind kind;
        long least_waited_ms;  // the time its text must name at least; -1: none
    };
    // In the initialisers the connect limit comes first and the total last. The connect case has a
    // total of 60 s, so ending near 300 ms shows that looking up the host counts as part of
    // connecting. The first case has no limits at all, leaving the stop as the only way out.
    const Case cases[] = {
        {"a stop", {}, true, ErrorKind::Cancelled, -1},
        {"a stop within long time-outs", {30s, 30s, 30s, 60s}, true, ErrorKind::Cancelled, -1},
        {"the whole request's time-out", {std::nullopt, std::nullopt, std::nullopt, 300ms}, false,
         ErrorKind::TimedOut, 300},
        {"the connect time-out", {300ms, std::nullopt, std::nullopt, 60s}, false, ErrorKind::TimedOut, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup is shared by the cases and its list keeps growing, so a new lookup is
        // recognised by a change from this count.
        const std::size_t asked_before = lookup.asked().size();
        std::atomic<bool> stop{false};
        std::optional<std::chrono::steady_clock::time_point> stopped_at;
        // Raises the stop only after the lookup has begun. A stop raised earlier could end the
        // request before it reached the lookup, and the hanging lookup would go untested.
        std::thread stopper([&] {
            if (!c.stopped) return;
            while (lookup.asked().size() == asked_before) std::this_thread::sleep_for(5ms);
            // Taken before the flag is raised, so the measured delay includes everything the
            // client needs to notice it.
            stopped_at = std::chrono::steady_clock::now();
            stop = true;
        });
        Request request;
        request.url = "https://never.test/page";
        request.timeouts = c.timeouts;
        // Polled by the client while it waits. It refers to the local flag, which outlives the
        // send() call.
        request.cancelled = [&] { return stop.load(); };
        const auto began = std::chrono::steady_clock::now();
        auto sent = send(std::move(request));
        const auto ended = std::chrono::steady_clock::now();
        // Must come before the assertion, which may return: destroying a thread that was not
        // joined ends the process. The join also makes it valid to read `stopped_at`, which the
        // other thread wrote.
        stopper.join();
        ASSERT_FALSE(sent);
        EXPECT_EQ(sent.error().kind, c.kind) << sent.error().description;
        if (stopped_at) {
            // Leaves room for a client that looks at the stop at intervals, while still ruling out
            // one that waits for the lookup.
            EXPECT_LT(ended - *stopped_at, 1500ms);
        }
        if (c.least_waited_ms >= 0) {
            // The time in the text must lie between the limit and what was measured around the
            // whole call. With a limit of 300 ms, a wait of 304 ms allows 300 to 304; a missing
            // phrase gives -1 and fails.
            const long named = number_after(sent.error().description, "resolving never.test timed out after ");
            const long waited = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(ended - began).count());
            EXPECT_GE(named, c.least_waited_ms) << sent.error().description;
            EXPECT_LE(named, waited) << sent.error().description;
        }
    }
}

// libcurl connects to what the one lookup found (a name only this lookup knows reaches the loopback server),
// and addresses the caller looked up already are used without a second lookup.
TEST(HttpClient, LibcurlConnectsToTheAddressesTheLookupFound) {
    NoEnvironmentProxy no_proxy;
    // Two names lead to loopback and any other blocks, so a lookup of an unexpected name shows as
    // a request that does not finish.
    InstalledLookup lookup([](const std::string& host) -> std::optional<std::string> {
        if (host == "svc.test" || host == "other.test") return "127.0.0.1";
        return std::nullopt;
    });
    HttpServer server;
    const std::string port = std::to_string(server.port());
    // The hop goes to another name on the same server and port, so it needs a lookup of its own
    // although the address turns out the same.
    server.enqueue(ScriptedResponse::with_body(302, "").header("Location", "http://other.test:" + port + "/next"));
    server.enqueue(ScriptedResponse::with_body(200, "found", "text/plain"));
    server.enqueue(ScriptedResponse::with_body(200, "pinned", "text/plain"));
    Request request;
    // Written in upper case but expected as "svc.test" below: the host is put into lower case
    // before it is looked up.
    request.url = "http://SVC.test:" + port + "/first";
    request.max_redirects = 1;
    request.timeouts.total = 60s;
    auto sent = send(request);
    ASSERT_TRUE(sent) << sent.error().description;
    EXPECT_EQ(sent.value().read_to_end().value(), "found");
    // One entry for each name, in the order of the hops. A second lookup by libcurl or by the
    // client for the same hop would appear here.
    EXPECT_EQ(lookup.asked(), (std::vector<std::string>{"svc.test", "other.test"}));

    Request given;
    given.url = "http://unknown.test:" + port + "/given";
    // The name in the URL has no answer in this lookup, so the request can succeed only by using
    // the address given here.
    given.addresses = {{"127.0.0.1", server.port(), false}};
    auto pinned = send(given);
    ASSERT_TRUE(pinned) << pinned.error().description;
    EXPECT_EQ(pinned.value().read_to_end().value(), "pinned");
    EXPECT_EQ(lookup.asked().size(), 2u);  // unknown.test was never asked for
}

// A proxy from the environment is looked up instead of the target, whose name the proxy resolves; what
// no_proxy covers goes straight to the target, looked up here.
TEST(HttpClient, AProxyFromTheEnvironmentIsLookedUpInsteadOfTheTarget) {
    HttpServer server;
    const std::string port = std::to_string(server.port());
    const std::string proxy = "http://proxy.test:" + port;
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> environment;
        std::string url;
        std::vector<std::string> asked;
        std::string method_and_target;  // as the loopback server received the request
    };
    const std::string direct_url = "http://target.test:" + port + "/a";
    // For https the proxy is asked for a tunnel, with the default port 443 filled in. "get.test"
    // and "arget.test" end the text of target.test without matching whole labels, so they exempt
    // nothing, while ".test" covers the domain despite the space before it. An empty proxy value
    // counts as none.
    const Case cases[] = {
        {"http_proxy", {{"http_proxy", proxy}}, direct_url, {"proxy.test"}, "GET " + direct_url},
        {"all_proxy without a scheme", {{"all_proxy", "proxy.test:" + port}}, direct_url, {"proxy.test"},
         "GET " + direct_url},
        {"ALL_PROXY", {{"ALL_PROXY", proxy}}, direct_url, {"proxy.test"}, "GET " + direct_url},
        {"an upper-case HTTP_PROXY is not read", {{"HTTP_PROXY", proxy}}, direct_url, {"target.test"}, "GET /a"},
        {"https through the proxy's tunnel", {{"https_proxy", proxy}}, "https://target.test/b", {"proxy.test"},
         "CONNECT target.test:443"},
        {"HTTPS_PROXY", {{"HTTPS_PROXY", proxy}}, "https://target.test/b", {"proxy.test"}, "CONNECT target.test:443"},
        {"no_proxy names the target's domain", {{"http_proxy", proxy}, {"no_proxy", "example.org, .test"}},
         direct_url, {"target.test"}, "GET /a"},
        {"NO_PROXY names the target", {{"http_proxy", proxy}, {"NO_PROXY", "target.test"}}, direct_url,
         {"target.test"}, "GET /a"},
        {"no_proxy is a star", {{"http_proxy", proxy}, {"no_proxy", "*"}}, direct_url, {"target.test"}, "GET /a"},
        {"no_proxy names another host", {{"http_proxy", proxy}, {"no_proxy", "get.test,arget.test"}}, direct_url,
         {"proxy.test"}, "GET " + direct_url},
        {"an empty proxy", {{"http_proxy", ""}}, direct_url, {"target.test"}, "GET /a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the case's own variables so that it clears first and is undone last. The
        // other way round it would wipe out what the case sets.
        NoEnvironmentProxy cleared;
        std::vector<std::unique_ptr<testing_support::ScopedEnv>> set;
        for (const auto& [name, value] : c.environment)
            set.push_back(std::make_unique<testing_support::ScopedEnv>(name, value.c_str()));
        // Any name leads to loopback, so proxy and target end at the same server. Only the list of
        // names asked for and the request line show which one the client chose.
        InstalledLookup lookup([](const std::string&) -> std::optional<std::string> { return "127.0.0.1"; });
        const std::size_t before = server.request_count();
        server.enqueue(ScriptedResponse::with_body(200, "through", "text/plain"));
        Request request;
        request.url = c.url;
        request.timeouts.total = 60s;
        (void)send(request);  // a tunnel the loopback server does not open fails; the request it got tells
        // The server is shared by the cases, so its count is compared with the one taken before.
        // Exactly one more request also means that back() below is the request of this case.
        ASSERT_EQ(server.request_count(), before + 1);
        const auto received = server.requests().back();
        EXPECT_EQ(received.method + " " + received.target, c.method_and_target);
        EXPECT_EQ(lookup.asked(), c.asked);
    }
}

// A compressed body is whole only when its stream reached its end: bytes that stop before it (however
// well their length or their last chunk matched) fail the read, naming the encoding and where it was cut.
TEST(HttpClient, ACompressedBodyThatStopsBeforeItsEndFailsNamingTheCut) {
    const std::string page = "<p>a page</p>\n" + std::string(40000, 'p') + "\nend of the page";
    const std::string gzipped = testing_support::gzip_compress(page);
    const std::string brotli = testing_support::brotli_compress(page);
    const std::string zstd = testing_support::zstd_compress(page);
    struct Case {
        const char* name;
        const char* encoding;
        std::string sent;
        bool chunked;
        std::optional<std::string> body;  // none: the read fails
        std::string failure;
    };
    // Rounds down just as the expected messages do with size() / 2, so the byte count in the text
    // agrees for odd sizes too.
    const auto half = [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); };
    // Without its 8-byte trailer a gzip stream still yields the whole page but lacks the checksum
    // and length that confirm it, so it has to fail as well. Two gzip members in a row are valid
    // and give both pages. Bytes that never were gzip get a message of their own, as nothing was
    // cut.
    const Case cases[] = {
        {"gzip cut to half its bytes", "gzip", half(gzipped), false, std::nullopt,
         "the gzip stream was cut off: the body ended after " + std::to_string(gzipped.size() / 2) + " bytes"},
        {"gzip cut in chunks", "gzip", half(gzipped), true, std::nullopt, "the gzip stream was cut off"},
        {"gzip without its trailer", "gzip", gzipped.substr(0, gzipped.size() - 8), false, std::nullopt,
         "the gzip stream was cut off: the body ended after " + std::to_string(gzipped.size() - 8) + " bytes"},
        {"deflate cut", "deflate", half(testing_support::zlib_compress(page)), false, std::nullopt,
         "the deflate stream was cut off"},
        {"br cut to half its bytes", "br", half(brotli), false, std::nullopt, "the br stream was cut off"},
        {"zstd cut to half its bytes", "zstd", half(zstd), false, std::nullopt, "the zstd stream was cut off"},
        {"gzip inside br, the br cut", "gzip, br", half(testing_support::brotli_compress(gzipped)), false,
         std::nullopt, "the br stream was cut off"},
        {"gzip whole", "gzip", gzipped, true, page, ""},
        {"two gzip members", "gzip", gzipped + gzipped, false, page + page, ""},
        {"br whole", "br", brotli, false, page, ""},
        {"br whole in chunks", "br", brotli, true, page, ""},
        {"zstd whole", "zstd", zstd, true, page, ""},
        {"gzip inside br", "gzip, br", testing_support::brotli_compress(gzipped), false, page, ""},
        {"bytes that are no gzip", "gzip", "not gzip at all", false, std::nullopt, "the gzip stream cannot be decoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        // The length sent matches the shortened bytes, so the transfer itself looks complete and
        // only the decoder can notice the cut.
        ScriptedResponse response = ScriptedResponse::with_body(200, c.sent, "text/html");
        if (c.chunked) {
            response = ScriptedResponse::streamed(200, "text/html");
            for (std::size_t at = 0; at < c.sent.size(); at += 1000) response.chunk(c.sent.substr(at, 1000));
        }
        response.header("Content-Encoding", c.encoding);
        server.enqueue(std::move(response));
        Request request = get(server);
        request.body_encoding = BodyEncoding::Decoded;
        auto sent = send(std::move(request));
        // The cut is not known yet when the head arrives, so send() succeeds for the broken bodies
        // too.
        ASSERT_TRUE(sent) << sent.error().description;
        auto body = sent.value().read_to_end();
        if (c.body) {
            ASSERT_TRUE(body) << body.error().description;
            EXPECT_EQ(body.value(), *c.body);
            continue;
        }
        ASSERT_FALSE(body);
        // Searched for as a part of the message: some cases give only its beginning, others also
        // the byte count, which is in compressed bytes as received.
        EXPECT_NE(body.error().description.find(c.failure), std::string::npos) << body.error().description;
    }
}

// A body bound holds where the bytes arrive: the body ends there as a success when the request cuts it, and
// a reader's limit fails once bytes past it arrive; neither decodes a gigabyte to get there.
TEST(HttpClient, ABodyBoundHoldsWhereTheBytesArrive) {
    // One gibibyte of zeros, which gzip reduces to roughly a thousandth. The small transfer lets
    // the memory check below show whether the client decodes beyond its bound.
    const std::string bomb = testing_support::gzip_of_zeros(std::size_t{1} << 30);
    struct Case {
        const char* name;
        std::optional<std::size_t> cut_at;
        std::size_t read_limit;
        bool ok;
    };
    // The first two cut the body well under the reader's 64 MiB, so the read succeeds with exactly
    // 5242880 bytes and 1 byte. The third has no cut and meets the reader's own limit, which is an
    // error and not a shortened body.
    const Case cases[] = {
        {"cut at 5 MiB", 5u << 20, std::size_t{64} << 20, true},
        {"cut at 1 byte", 1u, std::size_t{64} << 20, true},
        {"a reader's limit of 5 MiB", std::nullopt, 5u << 20, false},
    };
    HttpServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.enqueue(ScriptedResponse::with_body(200, bomb, "text/html").header("Content-Encoding", "gzip"));
        // Runs in a child process so that its peak memory can be measured apart from the test's
        // own, which has already built the compressed body. Assertions in the child would not
        // count in this process, so the outcome is returned as text and compared here.
        testing_support::ChildResult run = testing_support::run_forked([&]() -> std::string {
            Request request = get(server);
            request.body_encoding = BodyEncoding::Decoded;
            request.body_cut_at = c.cut_at;
            auto sent = send(std::move(request));
            if (!sent) return "send failed: " + sent.error().description;
            auto body = sent.value().read_to_end(c.read_limit);
            if (!body) return "failed: " + body.error().description;
            // Reports the size and whether the content is all zeros, so the body itself need not
            // be passed back to the parent.
            return "read " + std::to_string(body.value().size()) +
                   (body.value().find_first_not_of('\0') == std::string::npos ? " zeros" : " other bytes");
        });
        ASSERT_EQ(run.exit_status, 0) << run.out;
        if (c.ok)
            EXPECT_EQ(run.out, "read " + std::to_string(*c.cut_at) + " zeros");
        else
            EXPECT_EQ(run.out, "failed: response body is larger than the limit");
        // The bound, two copies of what was read, and a fixed slack; a gigabyte decoded at once is far above.
        if (testing_support::peak_memory_is_the_codes) {
            // Comes to 15360 + 32768 = 48128 KiB, or 47 MiB, against the 1048576 KiB of the full
            // body. The same ceiling serves all the cases, including the cut at 1 byte.
            EXPECT_LT(run.peak_kib, 3 * 5 * 1024 + 32 * 1024) << run.peak_kib << " KiB";
        }
    }
}

}  // namespace
}  // namespace platform::http
