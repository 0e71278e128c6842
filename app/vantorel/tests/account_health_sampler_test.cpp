// The health sampler, its cycles run in a few milliseconds: the record's first values, the CPU and memory
// figures, the probes against loopback gateways and check targets, and one record per sampler.

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "account/health_sampler.hpp"
#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::account {
namespace {

using namespace std::chrono_literals;
using platform::process::SelfUsage;
using testing_support::HttpServer;
using testing_support::ScopedEnv;
using testing_support::ScriptedResponse;

// The same status goes out with an empty body whatever the method or path. The lambda holds its
// own copy of the status, so it stays valid after this call returns. The server comes back by
// reference and must outlive its use.
HttpServer& answering(HttpServer& server, int status) {
    server.set_handler([status](const testing_support::RecordedRequest&) { return ScriptedResponse::with_body(status, ""); });
    return server;
}

// The window's kind of shared slot: the record behind one mutex.
struct Slot {
    // Guards value: with a threaded sampler, the test reads the record while the sampler's thread
    // may be writing it.
    std::mutex mutex;
    HealthStatus value;
    // Copies the whole record out under the lock, so the fields a test compares belong to one
    // moment and the lock is not held during the checks.
    HealthStatus read() {
        std::lock_guard lock(mutex);
        return value;
    }
};
using HealthHandle = std::shared_ptr<Slot>;

// Asks for a port anew at each call, so two calls need not give the same address.
std::string dead_url() { return "http://127.0.0.1:" + std::to_string(testing_support::unused_loopback_port()); }

// A sampler run on the test's thread for a given number of cycles, with a fixed sample.
struct SamplerRun {
    // Its token goes into options in the constructor. A requested stop cannot be taken back, so
    // one SamplerRun serves one run() call.
    std::stop_source stop;
    int cycles = 1;
    int slept = 0;
    HealthSamplerOptions options;
    std::function<void()> body;

    // The sleep and start hooks capture this, so the object must stay where it was built: the
    // hooks of a copy would still count, stop and store the body in the original.
    SamplerRun() {
        // 3 MiB and 7 bytes, so a test can see that the memory figure is cut down to whole MiB (3)
        // and not rounded up.
        options.sample = [] { return SelfUsage{3 * 1048576 + 7, 0s}; };
        // Counts the call instead of waiting. With cycles at 1, the first call brings slept to 1
        // and requests the stop, which ends the sampler's loop after one cycle.
        options.sleep = [this](std::chrono::milliseconds, std::stop_token) {
            if (++slept >= cycles) stop.request_stop();
        };
        options.stop = stop.get_token();
        // Keeps the thread's body instead of running it, so spawn() returns before the first cycle
        // and the record still has its first values.
        options.start = [this](std::function<void()> thread_body) { body = std::move(thread_body); };
    }
    // Tests replace hooks in options before this call, since the options are handed over here.
    HealthHandle spawn(std::string gateway) { return spawn_health_sampler<Slot>(std::move(gateway), options); }
    // Needs an earlier spawn(): without it body is empty and calling it throws
    // std::bad_function_call. The count is set first because the sleep hook compares against it.
    void run(int count) {
        cycles = count;
        body();
    }
};

TEST(HealthSamplerTest, FirstRecordThenOneCycle) {
    HttpServer gateway;
    answering(gateway, 200);
    SamplerRun run;
    HealthHandle slot = run.spawn(gateway.url());
    HealthStatus first = slot->read();
    EXPECT_EQ(first.server, 0);
    // A record starts as online before anything was tried; probed being false is what sets this
    // value apart from a measured one.
    EXPECT_TRUE(first.online);
    EXPECT_FALSE(first.probed);
    EXPECT_FALSE(first.sampled);
    EXPECT_EQ(first.mem_mib, 0u);

    run.run(1);
    HealthStatus after = slot->read();
    EXPECT_TRUE(after.sampled);
    EXPECT_TRUE(after.probed);
    EXPECT_EQ(after.server, 1);
    EXPECT_EQ(after.mem_mib, 3u);
    // A first sample has no earlier one to take a difference from, so the CPU figure stays at 0.
    EXPECT_EQ(after.cpu_percent, 0.0f);
    // Stops the test here if nothing arrived, as the next line reads the first request.
    ASSERT_EQ(gateway.request_count(), 1u);
    EXPECT_EQ(gateway.requests()[0].method, "HEAD");
}

// An HTTP answer from the gateway gives server 1, even a 404 or 500; no answer gives 2. The check
// address matters just in the second case, and there too an answer with status 500 counts as
// online. check_requests counts what reached the check server, so the row that uses the failing
// server as its check expects 0.
TEST(HealthSamplerTest, ProbeOutcomes) {
    HttpServer not_found, failing, check;
    answering(not_found, 404);
    answering(failing, 500);
    answering(check, 204);
    struct Case {
        std::string gateway;
        std::string check;
        std::uint8_t server;
        bool online;
        std::size_t check_requests;
    } cases[] = {
        {not_found.url("/v1"), check.url("/generate_204"), 1, true, 0},
        {failing.url(), check.url("/generate_204"), 1, true, 0},
        {dead_url(), failing.url("/generate_204"), 2, true, 0},
        {dead_url(), check.url("/generate_204"), 2, true, 1},
        {dead_url(), dead_url(), 2, false, 0},
        {"not a url", dead_url(), 2, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gateway + " / " + c.check);
        // The check server is shared by the rows and its count keeps growing, so the row's own
        // requests are the difference from here.
        const std::size_t check_before = check.request_count();
        SamplerRun run;
        run.options.env = [&](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "VANTOREL_CONNCHECK") return c.check;
            return std::nullopt;
        };
        HealthHandle slot = run.spawn(c.gateway);
        run.run(1);
        HealthStatus status = slot->read();
        EXPECT_EQ(status.server, c.server);
        EXPECT_EQ(status.online, c.online);
        EXPECT_TRUE(status.probed);
        EXPECT_EQ(check.request_count() - check_before, c.check_requests);
    }
}

TEST(HealthSamplerTest, ConnectivityCheckAddressChoice) {
    // A copy as std::string, so that it can be searched and compared with the table's values.
    const std::string builtin(builtin_connectivity_check_url());
    EXPECT_EQ(builtin.rfind("http://", 0), 0u);
    // 13 is the length of "/generate_204", so this compares the end of the address.
    EXPECT_EQ(builtin.substr(builtin.size() - 13), "/generate_204");
    // Unset, empty and all-blank values give the built-in address. A value with other characters
    // is used exactly as it came, with its leading or trailing blank kept.
    struct Case { std::optional<std::string> value; std::string url; } cases[] = {
        {std::nullopt, builtin},
        {"", builtin},
        {"   ", builtin},
        {"\t\n", builtin},
        {" http://127.0.0.1:9/x", " http://127.0.0.1:9/x"},
        {"http://check.test/x ", "http://check.test/x "},
    };
    for (const auto& c : cases) EXPECT_EQ(connectivity_check_url(c.value), c.url) << c.value.value_or("unset");
}

TEST(HealthSamplerTest, ProbesEveryFifthCycleAndReadsTheCheckEachTime) {
    // Recorded, never sent: no probe may leave this machine.
    std::vector<std::string> probed;
    SamplerRun run;
    // Answering false for the gateway makes the sampler go on to the check address, so one round
    // of probing records two addresses.
    run.options.probe = [&](const std::string& url) {
        probed.push_back(url);
        return false;
    };
    // No env hook is set in this test, so the sampler reads this variable from the process
    // environment. Blanks stand for the built-in address.
    ScopedEnv blanks("VANTOREL_CONNCHECK", "   ");
    // The original hook is kept and called from the new one; without it nothing would count the
    // cycles or request the stop.
    auto sleep = run.options.sleep;
    std::optional<ScopedEnv> changed;
    run.options.sleep = [&](std::chrono::milliseconds period, std::stop_token stop) {
        // slept is read before the inner hook raises it, so 2 means the third wait, after cycle 3.
        // That falls between the probes of cycles 1 and 6, and the second round must already use
        // the new address.
        if (run.slept == 2) changed.emplace("VANTOREL_CONNCHECK", " http://127.0.0.1:9/x");
        sleep(period, stop);
    };
    HealthHandle slot = run.spawn("http://gateway.test");
    // Eleven cycles probe in cycles 1, 6 and 11: three rounds of two addresses give the six
    // entries below.
    run.run(11);
    EXPECT_EQ(probed, (std::vector<std::string>{"http://gateway.test", std::string(builtin_connectivity_check_url()),
                                                "http://gateway.test", " http://127.0.0.1:9/x",
                                                "http://gateway.test", " http://127.0.0.1:9/x"}));
    EXPECT_FALSE(slot->read().online);
}

TEST(HealthSamplerTest, CpuAndMemoryFigures) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start{};
    struct Sample { std::optional<SelfUsage> usage; Clock::time_point when; };
    // The first size is one byte short of 11 MiB and must read as 10. CPU: 0.5 s used over 1 s is
    // 50 percent. After the failed reading, the last row is measured from the last good sample:
    // 3.5 - 1.5 = 2 s over 5 - 1 = 4 s, again 50. Measured from the failed reading's time it would
    // be 2 s over 3 s, about 67.
    const std::vector<Sample> samples = {
        {SelfUsage{10 * 1048576 + 1048575, 1s}, start},
        {SelfUsage{20 * 1048576, 1500ms}, start + 1s},
        {std::nullopt, start + 2s},  // the process could not be read: the record keeps its figures
        {SelfUsage{1048576, 3500ms}, start + 5s},
    };
    struct Expected { std::uint64_t mem; float cpu; };
    const std::vector<Expected> expected = {{10, 0.0f}, {20, 50.0f}, {20, 50.0f}, {1, 50.0f}};
    std::size_t at = 0;
    SamplerRun run;
    run.options.sample = [&] { return samples[at].usage; };
    run.options.clock = [&] { return samples[at].when; };
    run.options.probe = [](const std::string&) { return true; };
    // Declared ahead of the sleep hook, which captures it by reference. It is null until spawn()
    // returns, which is in time because the body does not run before run().
    HealthHandle slot;
    auto sleep = run.options.sleep;
    run.options.sleep = [&](std::chrono::milliseconds period, std::stop_token stop) {
        HealthStatus status = slot->read();
        EXPECT_EQ(status.mem_mib, expected[at].mem) << "cycle " << at;
        EXPECT_FLOAT_EQ(status.cpu_percent, expected[at].cpu) << "cycle " << at;
        // Moves on at the end of the cycle, so the sample and clock hooks give the same row
        // throughout one cycle.
        ++at;
        sleep(period, stop);
    };
    slot = run.spawn("http://gateway.test");
    // The stop comes in the wait after the last row, before the hooks could index past the end of
    // samples.
    run.run(static_cast<int>(samples.size()));
    EXPECT_EQ(at, samples.size());
}

TEST(HealthSamplerTest, NoSampleLeavesTheRecordUnsampled) {
    SamplerRun run;
    run.options.sample = [] { return std::optional<SelfUsage>{}; };
    run.options.probe = [](const std::string&) { return true; };
    HealthHandle slot = run.spawn("http://gateway.test");
    run.run(2);
    EXPECT_FALSE(slot->read().sampled);
    EXPECT_TRUE(slot->read().probed);
}

TEST(HealthSamplerTest, StopTokenEndsTheWaitBetweenCycles) {
    std::stop_source stop;
    std::atomic<int> probes{0};
    std::thread sampler;
    HealthSamplerOptions options;
    // No sleep hook is set here, so the sampler's own wait is under test, with a period far longer
    // than the test may take.
    options.period = std::chrono::hours(1);
    options.stop = stop.get_token();
    options.sample = [] { return SelfUsage{}; };
    options.probe = [&](const std::string&) {
        ++probes;
        return true;
    };
    options.start = [&](std::function<void()> body) { sampler = std::thread(std::move(body)); };
    HealthHandle slot = spawn_health_sampler<Slot>("http://gateway.test", options);
    // Polls for up to 30000 waits of 1 ms, at least 30 seconds, for the first probe's result.
    for (int waited = 0; !slot->read().probed && waited < 30000; ++waited) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(slot->read().probed);
    stop.request_stop();
    sampler.join();  // would wait an hour if the stop did not end the sleep
    // The stop ends the loop as well as the wait: a further cycle would not have been due a probe,
    // but the first must not be repeated either.
    EXPECT_EQ(probes.load(), 1);
}

TEST(HealthSamplerTest, TwoSamplersWriteTwoRecordsOnNamedThreads) {
    HttpServer gateway;
    answering(gateway, 404);
    std::stop_source stop;
    std::mutex mutex;
    std::map<std::string, int> names;
    std::vector<std::thread> threads;
    HealthSamplerOptions options;
    options.stop = stop.get_token();
    // Answers any variable name with a dead address, so the sampler whose gateway is dead finds
    // its check dead too and goes offline.
    options.env = [](const char*) -> std::optional<std::string> { return dead_url(); };
    // Notes the thread's name once and then holds the thread until the stop, so a sampler adds at
    // most one to the count. The mutex is needed because both threads write to names.
    options.sleep = [&](std::chrono::milliseconds, std::stop_token token) {
        // Linux thread names have at most 15 characters and a closing null; "health-sampler" has
        // 14 and fits.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        {
            std::lock_guard lock(mutex);
            ++names[name];
        }
        while (!token.stop_requested()) std::this_thread::sleep_for(1ms);
    };
    options.start = [&](std::function<void()> body) { threads.emplace_back(std::move(body)); };
    // Both samplers get the same options and so share one stop token: a single request ends the
    // two.
    HealthHandle reachable = spawn_health_sampler<Slot>(gateway.url(), options);
    HealthHandle unreachable = spawn_health_sampler<Slot>(dead_url(), options);
    ASSERT_NE(reachable, unreachable);
    auto both_probed = [&] { return reachable->read().probed && unreachable->read().probed; };
    for (int waited = 0; !both_probed() && waited < 30000; ++waited) std::this_thread::sleep_for(1ms);
    stop.request_stop();
    // After the joins no thread writes to names any more, so it is compared below without the
    // mutex.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(reachable->read().server, 1);
    EXPECT_TRUE(reachable->read().online);
    EXPECT_EQ(unreachable->read().server, 2);
    EXPECT_FALSE(unreachable->read().online);
    EXPECT_EQ(names, (std::map<std::string, int>{{"health-sampler", 2}}));
}

}  // namespace
}  // namespace vantorel::account
