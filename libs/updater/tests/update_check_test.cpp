/*
 * Tests the update check from the HTTP request up to the daily loop. The fetch tests run
 * `fetch_manifest` against a scripted loopback server and separate failed requests from unusable
 * bodies. The check tests then pass a fetch into `check_for_update`, either a counting fake or the
 * real one, and tell a failure, no update and a found release apart. The loop tests replace fetch
 * and sleep through `DailyCheckSettings`, so days of cycles pass without waiting, except for one
 * test that keeps the real wait and ends it through the stop token.
 */
#include "updater/update_check.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "testing/http_server.hpp"

namespace updater {
namespace {

using testing_support::HttpServer;
using testing_support::ScriptedResponse;
using vantorel_core::Error;
using vantorel_core::Result;

// The largest body the fetch accepts: 10485760 bytes pass and one more is refused, each side
// having its own test.
constexpr std::size_t ten_mib = 10 * 1024 * 1024;

std::string manifest_for(const std::string& version) {
    // The version is written twice, into the file name of the download and into the entry's
    // `version`, so a test can recognise the release by either.
    return R"({"platforms":{"linux-x86_64":{"url":"https://dl.example/)" + version +
           R"(.tar.gz","sha256":"0000000000000000000000000000000000000000000000000000000000000000","version":")" + version + R"("}}})";
}

TEST(FetchManifest, ReturnsTheBodyOfASuccessfulGet) {
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(200, manifest_for("0.3.0")));
    auto body = fetch_manifest(HttpAgent{}, server.url("/quenlet-latest.json"));
    ASSERT_TRUE(body.ok()) << body.error().message;
    EXPECT_EQ(body.value(), manifest_for("0.3.0"));
    // Fatal, because the next lines index the first recorded request. It also shows that one call
    // sends a single request.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/quenlet-latest.json");
}

// A bad status or no answer at all is a failed request; a 200 whose body is too large, not UTF-8
// or cut short is a failed read. The 404 row carries a valid manifest for 9.0.0, so the status has
// to be judged before the body is used.
TEST(FetchManifest, FailuresNameTheRequestOrTheBody) {
    struct Case {
        const char* name;
        ScriptedResponse response;
        const char* message;
    } cases[] = {
        {"404 is a failed request", ScriptedResponse::with_body(404, manifest_for("9.0.0")), "매니페스트 요청 실패"},
        {"500", ScriptedResponse::with_body(500, "oops"), "매니페스트 요청 실패"},
        {"no answer", ScriptedResponse::hang_up(), "매니페스트 요청 실패"},
        {"over 10 MiB", ScriptedResponse::with_body(200, std::string(ten_mib + 1, ' ')), "매니페스트 본문 읽기 실패"},
        {"not UTF-8", ScriptedResponse::with_body(200, "{\"version\":\"\xff\xfe\"}"), "매니페스트 본문 읽기 실패"},
        {"broken off", ScriptedResponse::streamed(200, "application/json").chunk("{\"plat").close_abruptly(),
         "매니페스트 본문 읽기 실패"},
    };
    // Not const, because the scripted response is moved out of the row into the server.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        server.enqueue(std::move(c.response));
        auto body = fetch_manifest(HttpAgent{}, server.url("/m.json"));
        ASSERT_FALSE(body.ok());
        EXPECT_EQ(body.error().message, c.message);
    }
}

// Spaces are no manifest, yet the fetch succeeds: it checks size and encoding and leaves JSON to
// the parser.
TEST(FetchManifest, TakesABodyOfExactlyTenMebibytes) {
    HttpServer server;
    server.enqueue(ScriptedResponse::with_body(200, std::string(ten_mib, ' ')));
    auto body = fetch_manifest(HttpAgent{}, server.url("/m.json"));
    ASSERT_TRUE(body.ok()) << body.error().message;
    EXPECT_EQ(body.value().size(), ten_mib);
}

// The fake would offer 9.0.0, so asking it would show up both in the count and as an update. An
// unknown platform is a success without a release, not an error.
TEST(CheckForUpdate, UnknownPlatformAsksNothing) {
    int fetches = 0;
    FetchInterface fetch = [&](const std::string&) -> Result<std::string> {
        ++fetches;
        return manifest_for("9.0.0");
    };
    auto result = check_for_update("0.2.85", "unknown", "https://dl.example/m.json", fetch);
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(result.value().has_value());
    EXPECT_EQ(fetches, 0);
}

TEST(CheckForUpdate, FetchFailureIsTheErrorAndServerReplyIsUsed) {
    HttpServer server;
    // Replies are used in the order they are queued: the first check gets the 404, the second the
    // newer manifest.
    server.enqueue(ScriptedResponse::with_body(404, "{}"));
    server.enqueue(ScriptedResponse::with_body(200, manifest_for("0.2.90")));
    FetchInterface fetch = [](const std::string& url) { return fetch_manifest(HttpAgent{}, url); };

    auto failed = check_for_update("0.2.85", "linux-x86_64", server.url("/m.json"), fetch);
    ASSERT_FALSE(failed.ok());
    // The fetch's own message comes through the check unchanged.
    EXPECT_EQ(failed.error().message, "매니페스트 요청 실패");

    auto found = check_for_update("0.2.85", "linux-x86_64", server.url("/m.json"), fetch);
    ASSERT_TRUE(found.ok());
    ASSERT_TRUE(found.value().has_value());
    EXPECT_EQ(found.value()->version, "0.2.90");
    EXPECT_EQ(found.value()->release.url, "https://dl.example/0.2.90.tar.gz");
}

// A manifest whose version cannot be read, or whose digest is no SHA-256, is a failed check, through the
// real fetch from a loopback server; never "up to date" and never an update that could not install.
TEST(CheckForUpdate, AnUnreadableVersionOrAMalformedDigestFailsTheCheck) {
    const std::string digest(64, 'a');
    const auto manifest = [](const std::string& version, const std::string& sha256) {
        return R"({"platforms":{"linux-x86_64":{"url":"https://dl.example/v.tar.gz","sha256":")" + sha256 +
               R"(","version":")" + version + R"("}}})";
    };
    struct Case {
        const char* name;
        std::string manifest;
        // A present but empty text means the check succeeds and finds nothing newer, so one field
        // tells three outcomes apart.
        std::optional<std::string> found;  // none: a failed check
    } cases[] = {
        {"latest", manifest("latest", digest), std::nullopt},
        {"empty version", manifest("", digest), std::nullopt},
        {"past 64 bits", manifest("18446744073709551616.0.0", digest), std::nullopt},
        {"short digest", manifest("0.2.90", "00"), std::nullopt},
        {"digest not hex", manifest("0.2.90", std::string(64, 'z')), std::nullopt},
        {"digest too long", manifest("0.2.90", digest + "a"), std::nullopt},
        {"newer", manifest("0.2.90", " " + std::string(64, 'A') + " "), "0.2.90"},
        {"same", manifest("0.2.85", digest), ""},
    };
    // The rows hold two boundaries: 18446744073709551616 is 2^64, one more than 64 bits can hold,
    // and a digest must have exactly 64 hex digits. Upper case and surrounding spaces are
    // accepted, as the "newer" row shows.
    FetchInterface fetch = [](const std::string& url) { return fetch_manifest(HttpAgent{}, url); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        server.enqueue(ScriptedResponse::with_body(200, c.manifest));
        auto checked = check_for_update("0.2.85", "linux-x86_64", server.url("/m.json"), fetch);
        if (!c.found) {
            EXPECT_FALSE(checked.ok());
            continue;
        }
        ASSERT_TRUE(checked.ok()) << checked.error().message;
        // No update is turned into the empty text, to match the way the table writes it.
        EXPECT_EQ(checked.value() ? checked.value()->version : std::string(), *c.found);
    }
}

// Makes a successful answer from a text, so that a list of answers can mix texts with `Error`
// values.
Result<std::string> served(std::string text) { return text; }

// Plays one scripted answer per cycle and stops the loop after the last one.
struct ScriptedCycles {
    std::vector<Result<std::string>> answers;
    std::vector<std::chrono::seconds> sleeps;
    // Index of the next answer, and so also the number of fetches made.
    std::size_t next = 0;
    // Runs inside the replaced sleep, when the check of that cycle is already done; may be left
    // empty.
    std::function<void()> between_cycles;

    // The callbacks hold `this`, so the object must stay in place and outlive the settings made
    // from it.
    DailyCheckSettings settings() {
        DailyCheckSettings s;
        s.running_version = "0.2.85";
        s.platform_key = "linux-x86_64";
        s.manifest_url = "https://dl.example/quenlet-latest.json";
        // `at` throws if the loop fetches more often than there are answers, instead of reading
        // past the end.
        s.fetch = [this](const std::string&) { return answers.at(next++); };
        s.sleep = [this](std::chrono::seconds period, std::stop_token) {
            sleeps.push_back(period);
            if (between_cycles) between_cycles();
            // True asks for another cycle. With six answers, the sixth sleep sees `next` at 6 and
            // returns false, which ends the loop.
            return next < answers.size();
        };
        return s;
    }
};

TEST(CheckUpdatesDaily, PublishesOnlyNewerReleasesSoTheLastStaysThroughFailures) {
    std::optional<ReleaseInfo> slot;
    std::vector<std::optional<std::string>> seen;
    ScriptedCycles cycles;
    cycles.answers = {Error{"매니페스트 요청 실패"},        served(manifest_for("0.2.90")),
                      served(manifest_for("0.2.85")),    served("not json"),
                      Error{"매니페스트 본문 읽기 실패"}, served(manifest_for("0.3.1"))};
    // Records what a reader of the slot would see after each check.
    cycles.between_cycles = [&] { seen.push_back(slot ? std::optional<std::string>(slot->version) : std::nullopt); };
    std::stop_source stop;
    check_updates_daily([&](ReleaseInfo info) { slot = std::move(info); }, stop.get_token(), cycles.settings());

    // The first failure leaves the slot empty and 0.2.90 fills it. The running version 0.2.85, the
    // text that is not JSON and the failed read publish nothing, so 0.2.90 stays until 0.3.1
    // replaces it.
    std::vector<std::optional<std::string>> expected = {std::nullopt, "0.2.90", "0.2.90", "0.2.90", "0.2.90", "0.3.1"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(cycles.next, cycles.answers.size());
    // One day, 24 * 60 * 60 seconds, after failed checks as well as good ones.
    for (auto period : cycles.sleeps) EXPECT_EQ(period, std::chrono::seconds(86400));
}

TEST(CheckUpdatesDaily, StopTokenEndsTheDefaultWaitAtOnce) {
    std::mutex mutex;
    std::optional<ReleaseInfo> slot;
    // Returns a copy made under the lock, since the checker thread writes the slot while this
    // thread polls it.
    auto held = [&] {
        std::lock_guard lock(mutex);
        return slot;
    };
    ScriptedCycles cycles;
    // The second answer is there to expose a second cycle, which would publish 0.4.0 and raise
    // `next` to 2.
    cycles.answers = {served(manifest_for("0.3.0")), served(manifest_for("0.4.0"))};
    DailyCheckSettings settings = cycles.settings();
    settings.sleep = nullptr;  // the real wait, for a day
    std::stop_source stop;
    std::jthread checker([&] {
        check_updates_daily(
            [&](ReleaseInfo info) {
                std::lock_guard lock(mutex);
                slot = std::move(info);
            },
            stop.get_token(), settings);
    });
    // The first check runs at once; the stop request must end the day's wait well before any limit.
    for (int i = 0; i < 2000 && !held(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop.request_stop();
    // Joining first makes it valid to read `cycles.next` below, which has no lock. A wait that
    // ignored the stop request would hold the test here.
    checker.join();
    ASSERT_TRUE(held());
    EXPECT_EQ(held()->version, "0.3.0");
    EXPECT_EQ(cycles.next, 1u);
}

}  // namespace
}  // namespace updater
