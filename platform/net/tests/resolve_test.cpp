#include "platform/net/resolve.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace platform::net {
namespace {

// A lookup that answers only when the test lets it, as a DNS server that never answers.
struct HeldLookup {
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
    std::atomic<int> asked{0};

    HostLookup lookup(std::shared_ptr<HeldLookup> self) {
        return [self](const std::string&, std::uint16_t) {
            ++self->asked;
            std::unique_lock hold(self->mutex);
            self->released.wait(hold, [&] { return self->done; });
            ResolvedAddress address;
            parse_address("192.0.2.7", address);
            return Resolved{std::vector<ResolvedAddress>{address}};
        };
    }
    void release() {
        std::lock_guard lock(mutex);
        done = true;
        released.notify_all();
    }
};

// A lookup that never answers is given up by the caller's stop or deadline (read on the caller's clock),
// and its late answer is dropped; one that answers is taken; an address literal asks no lookup at all.
TEST(ResolveHost, AStopOrTheDeadlineEndsALookupThatNeverAnswers) {
    auto held = std::make_shared<HeldLookup>();
    install_host_lookup(held->lookup(held));

    const auto start = vantorel_core::WaitClock::now();
    std::atomic<int> looks{0};
    vantorel_core::WaitBounds stopped;
    stopped.stop = [&] { return ++looks > 2; };
    const Resolved by_stop = resolve_host("never.test", 443, stopped);
    ASSERT_TRUE(std::holds_alternative<ResolveError>(by_stop));
    EXPECT_EQ(std::get<ResolveError>(by_stop).message, "lookup stopped");

    // The clock jumps past the deadline after the first look; a stop that never comes keeps the slice short.
    std::atomic<int> reads{0};
    vantorel_core::WaitBounds timed;
    timed.stop = [] { return false; };
    timed.deadline = start + std::chrono::seconds(5);
    timed.now = [&] { return ++reads > 1 ? start + std::chrono::seconds(6) : start; };
    const Resolved by_deadline = resolve_host("never.test", 443, timed);
    ASSERT_TRUE(std::holds_alternative<ResolveError>(by_deadline));
    EXPECT_EQ(std::get<ResolveError>(by_deadline).message, "lookup timed out");

    const Resolved literal = resolve_host("::1", 80, {});
    ASSERT_TRUE(std::holds_alternative<std::vector<ResolvedAddress>>(literal));
    EXPECT_EQ(std::get<std::vector<ResolvedAddress>>(literal).at(0).text, "::1");
    EXPECT_EQ(held->asked.load(), 2);

    // Once it answers, the answer is the caller's.
    held->release();
    const Resolved answered = resolve_host("answers.test", 443, {});
    ASSERT_TRUE(std::holds_alternative<std::vector<ResolvedAddress>>(answered));
    EXPECT_EQ(std::get<std::vector<ResolvedAddress>>(answered).at(0).text, "192.0.2.7");
    install_host_lookup({});
}

}  // namespace
}  // namespace platform::net
