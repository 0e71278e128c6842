#include "updater/download.hpp"
#include "updater/download_limits.hpp"
#include "updater/update_status.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <vector>

#include "digest.hpp"
#include "testing/http_server.hpp"

namespace updater {
namespace {

using testing_support::HttpServer;
using testing_support::ScriptedResponse;
using test::sha256_of;
using namespace std::chrono_literals;

constexpr const char* mismatch_text =
    "업데이트 무결성 검증 실패(sha256 불일치) — 손상되었거나 변조된 파일일 수 있어 적용을 중단했습니다.";

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

struct Progress {
    std::uint64_t received;
    std::optional<std::uint64_t> total;
    bool operator==(const Progress&) const = default;
};

TEST(Sha256Matches, AcceptsCaseAndSurroundingBlanksOnly) {
    const std::string bytes = "installer bytes";
    const std::string digest = sha256_of(bytes);
    struct Case {
        std::string expected;
        bool matches;
    } cases[] = {
        {digest, true},
        {upper(digest), true},
        {digest + "\n", true},
        {"  " + digest + "\t", true},
        {digest.substr(0, 63), false},
        {digest + "0", false},
        {digest.substr(0, 63) + (digest[63] == '0' ? "1" : "0"), false},
        {"", false},
        {sha256_of("other bytes"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(sha256_matches(bytes, c.expected), c.matches) << '"' << c.expected << '"';
    EXPECT_TRUE(sha256_matches("", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

TEST(DownloadAndVerify, ReportsProgressAgainstTheAnnouncedLength) {
    const std::string archive(200 * 1024 + 7, 'a');
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(200, archive, "application/gzip"));
    std::vector<Progress> calls;
    auto bytes = download_and_verify(server.url("/v.tar.gz"), sha256_of(archive),
                                     [&](std::uint64_t received, std::optional<std::uint64_t> total) {
                                         calls.push_back({received, total});
                                     });
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    EXPECT_EQ(bytes.value(), archive);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), (Progress{archive.size(), archive.size()}));
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].total, std::optional<std::uint64_t>(archive.size()));
        std::uint64_t before = i == 0 ? 0 : calls[i - 1].received;
        EXPECT_GT(calls[i].received, before);
        EXPECT_LE(calls[i].received - before, 64u * 1024u);
    }
}

TEST(DownloadAndVerify, ChunkedBodyWithoutLengthCompletesWithNoTotal) {
    HttpServer server;
    server.enqueue(ScriptedResponse::streamed(200, "application/gzip").chunk("first ").chunk("second ").chunk("third"));
    std::vector<Progress> calls;
    auto bytes = download_and_verify(server.url("/v.tar.gz"), sha256_of("first second third"),
                                     [&](std::uint64_t received, std::optional<std::uint64_t> total) {
                                         calls.push_back({received, total});
                                     });
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    EXPECT_EQ(bytes.value(), "first second third");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().received, 18u);
    for (const Progress& call : calls) EXPECT_FALSE(call.total.has_value());
}

TEST(DownloadAndVerify, FailuresCarryTheirTexts) {
    struct Case {
        const char* name;
        ScriptedResponse response;
        std::string digest;
        const char* message;
    } cases[] = {
        {"404", ScriptedResponse::with_body(404, "gone"), sha256_of("gone"), "업데이트 다운로드 요청 실패"},
        {"no answer", ScriptedResponse::hang_up(), sha256_of(""), "업데이트 다운로드 요청 실패"},
        {"digest differs", ScriptedResponse::with_body(200, "tampered"), sha256_of("original"), mismatch_text},
        {"broken chunked body", ScriptedResponse::streamed(200, "application/gzip").chunk("part").close_abruptly(),
         sha256_of("part"), "업데이트 본문 읽기 실패"},
        // An announced length far beyond memory is only a size hint: the short body fails as a broken one.
        {"length beyond memory",
         ScriptedResponse::raw_response("HTTP/1.1 200 OK\r\nContent-Length: 999999999999\r\n\r\nabc"),
         sha256_of("abc"), "업데이트 본문 읽기 실패"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        server.enqueue(std::move(c.response));
        auto bytes = download_and_verify(server.url("/v.tar.gz"), c.digest, nullptr);
        ASSERT_FALSE(bytes.ok());
        EXPECT_EQ(bytes.error().message, c.message);
    }
}

// A download host that hands the file on: a redirect to https is followed (at most five of them), one to
// plain http ends the download as a failed request (never as a damaged file), and a body past the limit fails
// as unreadable, whether it has a length or just keeps coming.
TEST(DownloadAndVerify, RedirectsStayOnHttpsAndTheBodyIsBounded) {
    const std::string refused_https = "https://127.0.0.1:" + std::to_string(testing_support::unused_loopback_port());
    const auto redirect = [](const std::string& to) {
        return std::move(ScriptedResponse::with_body(302, "", "text/html").header("Location", to));
    };
    struct Case {
        const char* name;
        std::function<void(HttpServer&)> serve;
        std::uint64_t limit;
        const char* message;
        std::string cause;  // the start of the cause; empty: any cause but a refused redirect
    } cases[] = {
        {"302 to http", [&](HttpServer& server) { server.enqueue(redirect(server.url("/mirror"))); }, 1024,
         "업데이트 다운로드 요청 실패", "redirect to an address that is not allowed: http://"},
        // Followed: the mirror, where nothing listens, is what fails.
        {"302 to https", [&](HttpServer& server) { server.enqueue(redirect(refused_https + "/mirror")); }, 1024,
         "업데이트 다운로드 요청 실패", ""},
        {"one byte past the limit",
         [](HttpServer& server) { server.enqueue(ScriptedResponse::with_body(200, std::string(1025, 'x'))); }, 1024,
         "업데이트 본문 읽기 실패", "the body is longer than 1024 bytes"},
        {"streamed past the limit",
         [](HttpServer& server) {
             server.enqueue(std::move(ScriptedResponse::raw_response("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")
                                          .repeat_forever(std::string(1000, 'x'))));
         },
         4096, "업데이트 본문 읽기 실패", "the body is longer than 4096 bytes"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        c.serve(server);
        auto bytes = download_and_verify_within(server.url("/v.tar.gz"), sha256_of(""), nullptr, 30s, {}, c.limit);
        ASSERT_FALSE(bytes.ok());
        EXPECT_EQ(bytes.error().message, c.message);
        ASSERT_FALSE(bytes.error().causes.empty());
        if (c.cause.empty())
            EXPECT_EQ(bytes.error().causes[0].find("redirect"), std::string::npos) << bytes.error().causes[0];
        else
            EXPECT_EQ(bytes.error().causes[0].rfind(c.cause, 0), 0u) << bytes.error().causes[0];
    }
}

// A server that stops sending part-way (after the headers, or after some of the body) fails the download
// once nothing arrived for the read-idle limit, with its own text; a slow one that keeps sending does not.
TEST(DownloadAndVerify, AStalledDownloadFailsAfterTheReadIdleLimit) {
    struct Case {
        const char* name;
        ScriptedResponse response;
        bool stalls;
        std::uint64_t received;  // what had arrived when it stalled (or in all)
    };
    Case cases[] = {
        {"stalls at 17 %", ScriptedResponse::raw_response("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" +
                                                          std::string(17, 'x')).stall(),
         true, 17},
        {"stalls before the first byte of the body",
         ScriptedResponse::streamed(200, "application/gzip").stall(), true, 0},
        {"keeps sending", ScriptedResponse::streamed(200, "application/gzip").chunk("a").chunk("b"), false, 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        server.enqueue(std::move(c.response));
        std::vector<Progress> calls;
        // The limit is short here so the test does not wait a minute; the program's is 60 s.
        auto bytes = download_and_verify_within(
            server.url("/v.tar.gz"), sha256_of("ab"),
            [&](std::uint64_t received, std::optional<std::uint64_t> total) { calls.push_back({received, total}); },
            std::chrono::milliseconds(300));
        EXPECT_EQ(calls.empty() ? 0u : calls.back().received, c.received);
        if (!c.stalls) {
            ASSERT_TRUE(bytes.ok()) << bytes.error().message;
            continue;
        }
        ASSERT_FALSE(bytes.ok());
        EXPECT_EQ(bytes.error().message, update_failure_text("update.fail.stalled"));
    }
}

// The user's cancel ends the download whether the server has stopped sending or keeps sending: the stalled
// one long before its read-idle limit.
TEST(DownloadAndVerify, ACancelEndsTheDownloadWhileItStallsOrFlows) {
    struct Case {
        const char* name;
        ScriptedResponse response;
        std::uint64_t cancel_after;  // bytes received when the user cancels
    };
    std::string big(4 * 64 * 1024, 'x');
    Case cases[] = {
        {"stalled at 17 %", ScriptedResponse::raw_response("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" +
                                                            std::string(17, 'x')).stall(),
         17},
        {"still sending", ScriptedResponse::raw_response("HTTP/1.1 200 OK\r\nContent-Length: " +
                                                          std::to_string(big.size()) + "\r\n\r\n" + big),
         1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        server.enqueue(std::move(c.response));
        std::atomic<bool> cancel{false};
        std::uint64_t last = 0;
        // The read-idle limit is far beyond what the test may take: only the cancel can end the stall.
        auto bytes = download_and_verify_within(
            server.url("/v.tar.gz"), sha256_of(big),
            [&](std::uint64_t received, std::optional<std::uint64_t>) {
                last = received;
                if (received >= c.cancel_after) cancel = true;
            },
            std::chrono::hours(1), [&] { return cancel.load(); });
        ASSERT_FALSE(bytes.ok());
        EXPECT_EQ(bytes.error().message, update_failure_text("update.fail.download_request"));
        EXPECT_LT(last, big.size()) << "the rest was not read";
    }
}

TEST(DownloadAndVerify, LengthAtTheTopOfTheRangeIsOnlyAHint) {
    // The HTTP layer then reads up to the end of the connection; the buffer reservation stays bounded.
    HttpServer server;
    server.enqueue(ScriptedResponse::raw_response(
        "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 18446744073709551615\r\n\r\nabc"));
    std::vector<Progress> calls;
    auto bytes = download_and_verify(server.url("/v.tar.gz"), sha256_of("abc"),
                                     [&](std::uint64_t received, std::optional<std::uint64_t> total) {
                                         calls.push_back({received, total});
                                     });
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    EXPECT_EQ(bytes.value(), "abc");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), (Progress{3, 18446744073709551615ULL}));
}

}  // namespace
}  // namespace updater
