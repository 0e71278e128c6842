/*
 * Checks the relay's broadcast bus from both ends: tests publish through the bus handle and
 * compare what receivers report, mostly as short strings. A receiver gets only what is sent after
 * it subscribes, and an event stays retained until the receivers still owed it have read it, been
 * dropped or fallen more than 1024 behind. Blocking, polling and asio-based receiving are covered,
 * with threads where ordering or the completing thread matters. The installed-bus test uses state
 * shared by the whole process, while the other tests build their own bus.
 */
#include "relay/event_bus.hpp"

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

#include "relay/event_receive_async.hpp"

namespace relay {
namespace {

// Flattens a receipt so whole sequences compare as string lists. The event's kind and permission
// are left out, so a turn-done event for session a shows as "a:" because its text is empty.
std::string show(const RelayReceipt& r) {
    switch (r.kind) {
    case RelayReceipt::Kind::Event: return r.event.session_id + ":" + r.event.text;
    case RelayReceipt::Kind::Lagged: return "lagged " + std::to_string(r.lost);
    case RelayReceipt::Kind::Closed: return "closed";
    }
    return "?";
}

std::vector<std::string> drain(RelayEventReceiver& receiver) {
    std::vector<std::string> out;
    // Polling ends the loop when nothing is waiting, so a test can drain an open bus without
    // blocking.
    while (auto r = receiver.try_receive()) {
        out.push_back(show(*r));
        // Closed is a lasting state, not a queued item that runs out, so the loop has to stop on
        // it itself.
        if (r->kind == RelayReceipt::Kind::Closed) break;
    }
    return out;
}

TEST(RelayEventBus, AnEventWithoutReceiverIsGoneForLaterOnes) {
    auto bus = relay_event_bus();
    // The braces fill session id, text, permission and kind in that order. The false result tells
    // the sender that nobody was subscribed.
    EXPECT_FALSE(bus->send({"s", "early", std::nullopt, 0}));
    publish_relay_text(*bus, "s", "also early");
    EXPECT_EQ(bus->retained_event_count(), 0u);
    auto late = relay_subscribe(*bus);
    EXPECT_TRUE(drain(late).empty());
    publish_relay_text(*bus, "s", "after");
    EXPECT_EQ(drain(late), (std::vector<std::string>{"s:after"}));
}

TEST(RelayEventBus, SubscribersSeeOnlyLaterEventsInTheSameOrder) {
    auto bus = relay_event_bus();
    auto first = relay_subscribe(*bus);
    publish_relay_text(*bus, "a", "1");
    // Subscribing between the first and second publish is what makes the two expected lists differ
    // by exactly "a:1".
    auto second = relay_subscribe(*bus);
    publish_relay_text(*bus, "b", "2");
    publish_relay_turn_done(*bus, "a");
    publish_relay_text(*bus, "", "3");
    EXPECT_EQ(drain(first), (std::vector<std::string>{"a:1", "b:2", "a:", ":3"}));
    EXPECT_EQ(drain(second), (std::vector<std::string>{"b:2", "a:", ":3"}));
}

// Permission requests and plain text both carry kind 0, so a consumer must look at the permission
// field to tell them apart; only turn-done uses kind 1.
TEST(RelayEventBus, PublishersFillTheEventShapes) {
    auto bus = relay_event_bus();
    auto receiver = relay_subscribe(*bus);
    publish_relay_text(*bus, "s1", "⟦tool_out⟧ok⟦/tool_out⟧");
    publish_relay_permission(*bus, "s1", "current", "git push?");
    publish_relay_turn_done(*bus, "s1");

    // All three events are already queued, so these blocking receives return at once on the single
    // test thread.
    auto text = receiver.receive();
    ASSERT_EQ(text.kind, RelayReceipt::Kind::Event);
    EXPECT_EQ(text.event.text, "⟦tool_out⟧ok⟦/tool_out⟧");
    EXPECT_EQ(text.event.kind, 0);
    EXPECT_FALSE(text.event.permission);

    auto permission = receiver.receive();
    ASSERT_EQ(permission.kind, RelayReceipt::Kind::Event);
    EXPECT_EQ(permission.event.session_id, "s1");
    EXPECT_EQ(permission.event.text, "");
    EXPECT_EQ(permission.event.kind, 0);
    ASSERT_TRUE(permission.event.permission);
    EXPECT_EQ(permission.event.permission->permission_id, "current");
    EXPECT_EQ(permission.event.permission->detail, "git push?");

    auto done = receiver.receive();
    ASSERT_EQ(done.kind, RelayReceipt::Kind::Event);
    EXPECT_EQ(done.event.text, "");
    EXPECT_EQ(done.event.kind, 1);
    EXPECT_FALSE(done.event.permission);
}

TEST(RelayEventBus, AReceiverThatFallsBehindLearnsHowManyItLost) {
    struct Case {
        int published;
        std::uint64_t lost;  // 0: no lag notice
    };
    // The ring holds 1024 events, so the loss is published minus 1024: 1030 - 1024 = 6, and 3000 -
    // 1024 = 1976. Exactly 1024 still fits and gives no notice.
    for (const Case c : {Case{1024, 0}, Case{1025, 1}, Case{1030, 6}, Case{3000, 1976}}) {
        auto bus = relay_event_bus();
        auto stalled = relay_subscribe(*bus);
        for (int i = 0; i < c.published; ++i) publish_relay_text(*bus, "s", std::to_string(i));
        EXPECT_EQ(bus->retained_event_count(), 1024u) << c.published;
        std::vector<std::string> expected;
        // The loss is reported once, ahead of the surviving events, so a reader learns of the gap
        // before it sees what follows it.
        if (c.lost) expected.push_back("lagged " + std::to_string(c.lost));
        // The oldest events are the ones overwritten. With 1030 published, 0 to 5 are gone and
        // reading resumes at "s:6".
        for (int i = c.published - 1024; i < c.published; ++i) expected.push_back("s:" + std::to_string(i));
        EXPECT_EQ(drain(stalled), expected) << c.published;
        EXPECT_EQ(bus->retained_event_count(), 0u) << c.published;
    }
}

// Retention follows the slowest receiver: ten events stay while one is unread by the idle
// receiver, three reads bring that to seven, and destroying it frees the rest.
TEST(RelayEventBus, ADroppedReceiverReleasesWhatItHadNotRead) {
    auto bus = relay_event_bus();
    auto reader = relay_subscribe(*bus);
    // The optional lets the test destroy this receiver at a chosen point while the other one lives
    // on.
    std::optional<RelayEventReceiver> idle(relay_subscribe(*bus));
    for (int i = 0; i < 10; ++i) publish_relay_text(*bus, "s", std::to_string(i));
    EXPECT_EQ(drain(reader).size(), 10u);
    EXPECT_EQ(bus->retained_event_count(), 10u);  // still held for the idle one
    for (int i = 0; i < 3; ++i) idle->receive();
    EXPECT_EQ(bus->retained_event_count(), 7u);
    idle.reset();
    EXPECT_EQ(bus->retained_event_count(), 0u);
    // With both gone, sends are dropped again.
    { auto gone = std::move(reader); }
    EXPECT_FALSE(bus->send({"s", "x", std::nullopt, 0}));
    EXPECT_EQ(bus->retained_event_count(), 0u);
}

TEST(RelayEventBus, ClosedComesAfterTheLastSenderAndTheRemainingEvents) {
    auto bus = relay_event_bus();
    auto receiver = relay_subscribe(*bus);
    // Each shared handle counts as a sender, so resetting the first one must not close the bus
    // while this copy exists.
    auto copy = bus;
    publish_relay_text(*bus, "s", "last");
    bus.reset();
    publish_relay_text(*copy, "s", "still open");
    copy.reset();
    EXPECT_EQ(drain(receiver), (std::vector<std::string>{"s:last", "s:still open", "closed"}));
    EXPECT_EQ(show(receiver.receive()), "closed");  // and stays closed
}

TEST(RelayEventBus, EachProducersEventsKeepTheirOrder) {
    constexpr int producers = 4;
    constexpr int per_producer = 250;  // all of them fit in the ring, so none is lost however late the read
    auto bus = relay_event_bus();
    auto receiver = relay_subscribe(*bus);
    std::vector<std::string> seen;
    std::thread reader([&] {
        // Blocks until each event arrives and stops after exactly 4 * 250 = 1000 receipts; a lost
        // event would leave this thread waiting.
        for (int i = 0; i < producers * per_producer; ++i) seen.push_back(show(receiver.receive()));
    });
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&bus, p] {
            for (int i = 0; i < per_producer; ++i) publish_relay_text(*bus, std::to_string(p), std::to_string(i));
        });
    // Both joins must come before seen is read, since the reader thread fills it without a lock.
    for (auto& t : threads) t.join();
    reader.join();
    // Holds the number expected next from each producer. A missing key starts at 0, so the first
    // event from any producer must be "0"; interleaving between producers is left free.
    std::map<std::string, int> next;
    for (const auto& s : seen) {
        const auto colon = s.find(':');
        ASSERT_NE(colon, std::string::npos) << s;
        const auto producer = s.substr(0, colon);
        EXPECT_EQ(std::stoi(s.substr(colon + 1)), next[producer]++) << s;
    }
    for (int p = 0; p < producers; ++p) EXPECT_EQ(next[std::to_string(p)], per_producer);
}

TEST(RelayEventBus, ManyIdleSubscriptionsWaitOnOneThread) {
    asio::io_context io;
    auto bus = relay_event_bus();
    std::vector<RelayEventReceiver> receivers;
    // The vector is filled before any wait starts, so no reallocation moves a receiver that has a
    // wait pending.
    for (int i = 0; i < 100; ++i) receivers.push_back(relay_subscribe(*bus));
    // Sized up front so each handler writes to its own existing slot.
    std::vector<std::string> got(receivers.size());
    std::vector<std::thread::id> ran_on(receivers.size());
    for (std::size_t i = 0; i < receivers.size(); ++i)
        async_receive_relay_event(receivers[i], io.get_executor(), [&, i](RelayReceipt r) {
            got[i] = show(r);
            ran_on[i] = std::this_thread::get_id();
        });
    // Publishing from a second thread gives the thread check its meaning: handlers must run on the
    // thread inside run(), not on the one that sent the event.
    std::thread publisher([&] { publish_relay_text(*bus, "s", "wake"); });
    // run() returns once every wait has completed: the pending waits are the only work.
    io.run();
    publisher.join();
    for (std::size_t i = 0; i < receivers.size(); ++i) {
        EXPECT_EQ(got[i], "s:wake") << i;
        EXPECT_EQ(ran_on[i], std::this_thread::get_id()) << i;
    }
}

TEST(RelayEventBus, AsyncWaitsCompleteAtOnceWhenReadyAndOnDestruction) {
    asio::io_context io;
    auto bus = relay_event_bus();
    auto receiver = relay_subscribe(*bus);
    publish_relay_text(*bus, "s", "ready");
    std::vector<std::string> got;
    async_receive_relay_event(receiver, io.get_executor(), [&](RelayReceipt r) { got.push_back(show(r)); });
    EXPECT_TRUE(got.empty());  // the completion runs on the executor, never inside the call
    io.run();
    EXPECT_EQ(got, (std::vector<std::string>{"s:ready"}));

    // The first run() ended for lack of work and left the context stopped; without a restart the
    // next run() would return without running the handler.
    io.restart();
    std::optional<RelayEventReceiver> doomed(relay_subscribe(*bus));
    async_receive_relay_event(*doomed, io.get_executor(), [&](RelayReceipt r) { got.push_back(show(r)); });
    // Destroying a receiver with a wait pending completes that wait with Closed, even though the
    // bus itself is still open. The handler still runs through the executor, in the run() below.
    doomed.reset();
    io.run();
    EXPECT_EQ(got, (std::vector<std::string>{"s:ready", "closed"}));
}

TEST(RelayEventBus, TheInstalledBusIsSetOnce) {
    // Holds only if nothing earlier in this process has installed a bus, because the slot accepts
    // a single install.
    EXPECT_EQ(installed_relay_event_bus(), nullptr);
    auto first = relay_event_bus();
    auto second = relay_event_bus();
    EXPECT_TRUE(install_relay_event_bus(first));
    // A refused install leaves the first bus in place, as the next check shows.
    EXPECT_FALSE(install_relay_event_bus(second));
    EXPECT_EQ(installed_relay_event_bus(), first);
    // The slot keeps its handle: the broadcast stays open without the caller's copy.
    std::weak_ptr<RelayEventBus> watch = first;
    first.reset();
    EXPECT_FALSE(watch.expired());
}

}  // namespace
}  // namespace relay
