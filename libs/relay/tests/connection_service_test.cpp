// One phone connection served end to end on 127.0.0.1: a test phone with its own key on one side, the
// connection service with a fake handler and a fake pairing gate on the other.

#include "relay/connection_service.hpp"

#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "relay/relay_endpoint.hpp"
#include "testing/handshake_flood.hpp"
#include "testing/relay_phone.hpp"

namespace relay {
namespace {

using namespace std::chrono_literals;
using platform::p2p::NodeId;
using testing_support::FakePhone;
using testing_support::RelayNodeAddress;
using vantorel_core::Error;
using vantorel_core::Result;
using vantorel_core::Status;

constexpr auto generous = std::chrono::seconds(60);

class FakeHandler final : public RelayHandler {
public:
    std::mutex mutex;
    std::vector<std::string> calls;
    bool failing = false;
    bool throwing = false;

    Result<std::vector<RelaySessionInfo>> list_sessions() override {
        record("list");
        if (throwing) throw std::runtime_error("disk gone");
        if (failing) return Error{"목록 실패", {"inner cause"}};
        return std::vector<RelaySessionInfo>{{"s1", "title", "/p", 1.0, 2.0}};
    }
    Result<std::vector<RelayMessage>> session_history(std::string_view id) override {
        record("history " + std::string(id));
        if (failing) return Error{"기록 실패"};
        return std::vector<RelayMessage>{{"0", {{"text", "hello", std::nullopt}}, 1}};
    }
    Status send_message(std::string_view id, std::string_view text) override {
        record("send " + std::string(id) + " " + std::string(text));
        if (failing) return Error{"전송 실패"};
        return Status::success();
    }
    Status answer_permission(std::string_view id, std::string_view permission, PermissionDecision d) override {
        record("permission " + std::string(id) + " " + std::string(permission) + " " +
               std::to_string(static_cast<int>(d)));
        if (failing) return Error{"권한 실패"};
        return Status::success();
    }
    std::vector<std::string> taken() {
        std::lock_guard lock(mutex);
        return calls;
    }

private:
    void record(std::string call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
};

// Pairs the phones it was told about, and any phone presenting the code "good".
class FakeGate final : public RelayPairingGate {
public:
    std::mutex mutex;
    std::set<NodeId> paired;
    std::vector<std::pair<NodeId, std::optional<std::string>>> asked;

    bool admit(const NodeId& phone, const std::optional<std::string>& code) override {
        std::lock_guard lock(mutex);
        asked.emplace_back(phone, code);
        if (code == "good") paired.insert(phone);
        return paired.count(phone) != 0;
    }
    bool is_paired(const NodeId& phone) override {
        std::lock_guard lock(mutex);
        return paired.count(phone) != 0;
    }
    void pair(const NodeId& phone) {
        std::lock_guard lock(mutex);
        paired.insert(phone);
    }
};

class ConnectionServiceTest : public ::testing::Test {
protected:
    asio::io_context io;
    std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>> work =
        std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(io.get_executor());
    std::vector<std::thread> threads;
    std::shared_ptr<RelayEventBus> bus = relay_event_bus();
    FakeHandler handler;
    FakeGate gate;
    std::shared_ptr<platform::p2p::Endpoint> endpoint;
    std::vector<std::string> followed;  // sessions the test subscribed to

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> outcomes;  // "ok" or the error text of every finished task

    static constexpr int io_threads = 3;

    std::shared_ptr<RelayConnectionBounds> bounds;

    void start(std::chrono::milliseconds idle = 30s, RelayConnectionLimits limits = {}) {
        bounds = std::make_shared<RelayConnectionBounds>(limits);
        for (int i = 0; i < io_threads; ++i) threads.emplace_back([this] { io.run(); });
        auto bound = bind_relay_endpoint(io, platform::p2p::generate_secret_key(), {{{"127.0.0.1", 0}}, idle});
        ASSERT_TRUE(bound) << bound.error().message;
        endpoint = bound.value();
        accept_next();
    }

    void accept_next() { accept_from(endpoint); }

    // The wait holds the endpoint: an attempt handed out just before the test's end still finds it.
    void accept_from(std::shared_ptr<platform::p2p::Endpoint> source) {
        platform::p2p::Endpoint& from = *source;
        from.accept([this, source](std::optional<platform::p2p::Incoming> incoming) {
            if (!incoming) return;
            serve_relay_connection(std::move(*incoming), {&io, bus, &handler, &gate, bounds}, [this](Status outcome) {
                std::lock_guard lock(mutex);
                outcomes.push_back(outcome ? "ok" : outcome.error().message);
                changed.notify_all();
            });
            accept_from(source);
        });
    }

    void TearDown() override {
        if (endpoint) endpoint->close();
        endpoint.reset();
        // A subscription notices its phone is gone only at its session's next event.
        const auto deadline = std::chrono::steady_clock::now() + generous;
        while (bus->has_receivers() && std::chrono::steady_clock::now() < deadline) {
            for (const auto& id : followed) publish_relay_text(*bus, id, "closing");
            std::this_thread::sleep_for(1ms);
        }
        work.reset();
        while (!io.stopped() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
        io.stop();
        for (auto& t : threads) t.join();
    }

    RelayNodeAddress node() const { return {endpoint->local_addresses().at(0), endpoint->node_id()}; }

    std::vector<std::string> wait_outcomes(std::size_t count) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, generous, [&] { return outcomes.size() >= count; });
        return outcomes;
    }

    // Waits until a finished task's outcome holds `text`.
    void wait_outcome_with(const std::string& text) {
        std::unique_lock lock(mutex);
        const bool seen = changed.wait_for(lock, generous, [&] {
            return std::any_of(outcomes.begin(), outcomes.end(),
                               [&](const std::string& outcome) { return outcome.find(text) != std::string::npos; });
        });
        ASSERT_TRUE(seen) << text;
    }

    void follow(testing_support::FakePhone::Session& session, const std::string& id) {
        followed.push_back(id);
        ASSERT_TRUE(session.ok() && session.open_stream());
        ASSERT_TRUE(session.write(testing_support::encode_relay_request({RelayRequest::Subscribe{id}}), true));
        wait_subscribed();
    }

    void wait_subscribed(bool subscribed = true) {
        const auto deadline = std::chrono::steady_clock::now() + generous;
        while (bus->has_receivers() != subscribed && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(bus->has_receivers(), subscribed);
    }
};

std::string describe(const std::optional<RelayResponse>& answer) {
    if (!answer) return "no answer";
    if (auto* rows = std::get_if<RelayResponse::Sessions>(&answer->body)) {
        std::string out = "sessions";
        for (const auto& r : rows->sessions) out += " " + r.id;
        return out;
    }
    if (auto* h = std::get_if<RelayResponse::History>(&answer->body)) {
        std::string out = "history";
        for (const auto& m : h->messages) out += " " + m.id + ":" + m.parts.at(0).text;
        return out;
    }
    if (std::holds_alternative<RelayResponse::Ok>(answer->body)) return "ok";
    return "error " + std::get<RelayResponse::Error>(answer->body).text;
}

TEST_F(ConnectionServiceTest, PairedRequestsAreEachAnsweredOnce) {
    start();
    FakePhone phone;
    gate.pair(phone.id());
    struct Case {
        RelayRequest request;
        bool failing;
        std::string answer;
        std::string call;
    };
    const Case cases[] = {
        {{RelayRequest::List{}}, false, "sessions s1", "list"},
        {{RelayRequest::History{"s1"}}, false, "history 0:hello", "history s1"},
        {{RelayRequest::Send{"s1", "hi"}}, false, "ok", "send s1 hi"},
        {{RelayRequest::Permission{"s1", "current", PermissionDecision::Always}}, false, "ok",
         "permission s1 current 2"},
        {{RelayRequest::List{}}, true, "error 목록 실패", "list"},
        {{RelayRequest::History{"x"}}, true, "error 기록 실패", "history x"},
        {{RelayRequest::Send{"s1", "hi"}}, true, "error 전송 실패", "send s1 hi"},
        {{RelayRequest::Permission{"s1", "p", PermissionDecision::Reject}}, true, "error 권한 실패",
         "permission s1 p 1"},
    };
    std::size_t served = 0;
    for (const auto& c : cases) {
        handler.failing = c.failing;
        const auto before = handler.taken().size();
        auto reply = phone.request(node(), c.request);
        EXPECT_EQ(describe(reply.answer()), c.answer) << c.call;
        const auto calls = handler.taken();
        ASSERT_EQ(calls.size(), before + 1) << c.call;
        EXPECT_EQ(calls.back(), c.call);
        EXPECT_EQ(wait_outcomes(++served).back(), "ok") << c.call;  // the task ends once the phone has closed
    }
}

TEST_F(ConnectionServiceTest, HandlerExceptionEndsOnlyItsConnection) {
    start();
    FakePhone phone;
    gate.pair(phone.id());
    handler.throwing = true;
    EXPECT_EQ(describe(phone.request(node(), {RelayRequest::List{}}).answer()), "no answer");
    EXPECT_EQ(wait_outcomes(1).back(), "요청 처리 실패: disk gone");
    handler.throwing = false;
    EXPECT_EQ(describe(phone.request(node(), {RelayRequest::List{}}).answer()), "sessions s1");
}

TEST_F(ConnectionServiceTest, UnpairedPhoneReachesNeitherHandlerNorBroadcast) {
    start();
    FakePhone phone;
    const RelayRequest requests[] = {{RelayRequest::List{}},
                                     {RelayRequest::History{"s1"}},
                                     {RelayRequest::Send{"s1", "hi"}},
                                     {RelayRequest::Permission{"s1", "current", PermissionDecision::Approve}},
                                     {RelayRequest::List{}, std::string("wrong")}};
    for (const auto& request : requests)
        EXPECT_EQ(describe(phone.request(node(), request).answer()), "error 페어링되지 않은 기기");
    EXPECT_TRUE(handler.taken().empty());

    auto session = phone.connect(node());
    ASSERT_TRUE(session->ok() && session->open_stream());
    ASSERT_TRUE(session->write(testing_support::encode_relay_request({RelayRequest::Subscribe{"s1"}}), true));
    EXPECT_TRUE(session->stream_ended());
    EXPECT_FALSE(bus->has_receivers());
    publish_relay_text(*bus, "s1", "not for strangers");
    EXPECT_FALSE(session->next_event(50ms).has_value());

    std::lock_guard lock(gate.mutex);
    ASSERT_EQ(gate.asked.size(), 6u);
    EXPECT_EQ(gate.asked[0].first, phone.id());  // the key the phone proved, not anything it claims
    EXPECT_EQ(gate.asked[0].second, std::nullopt);
    EXPECT_EQ(gate.asked[4].second, std::optional<std::string>("wrong"));
}

TEST_F(ConnectionServiceTest, CodeAcceptedByTheGateServesTheSameRequest) {
    start();
    FakePhone phone;
    EXPECT_EQ(describe(phone.request(node(), {RelayRequest::List{}, std::string("good")}).answer()), "sessions s1");
    EXPECT_EQ(describe(phone.request(node(), {RelayRequest::List{}}).answer()), "sessions s1");
}

// A request of n bytes: a Send whose text is padded until the encoded buffer has exactly that size.
std::string request_of_size(std::size_t size) {
    for (std::size_t text = size > 200 ? size - 200 : 0; text < size; ++text) {
        auto bytes = testing_support::encode_relay_request({RelayRequest::Send{"s", std::string(text, 'x')}});
        if (bytes.size() == size) return bytes;
    }
    return {};
}

TEST_F(ConnectionServiceTest, RequestSizeLimit) {
    start();
    FakePhone phone;
    gate.pair(phone.id());
    const std::string at_limit = request_of_size(65536);
    ASSERT_EQ(at_limit.size(), 65536u);
    EXPECT_EQ(describe(phone.exchange(node(), at_limit).answer()), "ok");
    EXPECT_EQ(wait_outcomes(1).back(), "ok");

    const std::string over = at_limit + "x";
    auto reply = phone.exchange(node(), over);
    EXPECT_TRUE(reply.bytes.empty());
    EXPECT_EQ(wait_outcomes(2).back().rfind("요청 read 실패: ", 0), 0u) << wait_outcomes(2).back();
    EXPECT_EQ(handler.taken().size(), 1u);
}

TEST_F(ConnectionServiceTest, UndecodableBytesGetNoAnswer) {
    start();
    FakePhone phone;
    gate.pair(phone.id());
    auto reply = phone.exchange(node(), std::string("\x01\x02\x03garbage", 10));
    EXPECT_TRUE(reply.bytes.empty());
    EXPECT_EQ(wait_outcomes(1).back(), "request 파싱 실패");
    EXPECT_TRUE(handler.taken().empty());
}

TEST_F(ConnectionServiceTest, UnfinishedRequestIsNeverAnsweredAndIdleTimeoutEndsIt) {
    start(400ms);
    FakePhone phone;
    gate.pair(phone.id());
    auto session = phone.connect(node());
    ASSERT_TRUE(session->ok() && session->open_stream());
    ASSERT_TRUE(session->write(testing_support::encode_relay_request({RelayRequest::List{}}), false));
    auto reply = session->read_to_end();  // returns only once the idle time-out has closed the connection
    EXPECT_TRUE(reply.bytes.empty());
    EXPECT_TRUE(reply.stream_failed);
    EXPECT_EQ(wait_outcomes(1).back().rfind("요청 read 실패: ", 0), 0u) << wait_outcomes(1).back();
    EXPECT_TRUE(handler.taken().empty());
}

TEST_F(ConnectionServiceTest, PhoneThatNeverClosesIsClosedByTheIdleTimeout) {
    start(400ms);
    FakePhone phone;
    gate.pair(phone.id());
    auto session = phone.connect(node());
    ASSERT_TRUE(session->ok() && session->open_stream());
    ASSERT_TRUE(session->write(testing_support::encode_relay_request({RelayRequest::List{}}), true));
    EXPECT_EQ(describe(session->read_to_end().answer()), "sessions s1");
    EXPECT_TRUE(session->wait_closed());
    EXPECT_EQ(wait_outcomes(1).back(), "ok");
}

TEST_F(ConnectionServiceTest, SecondStreamWaitsUntilTheConnectionCloses) {
    start();
    FakePhone phone;
    gate.pair(phone.id());
    auto session = phone.connect(node());
    ASSERT_TRUE(session->ok() && session->open_stream());
    ASSERT_TRUE(session->write(testing_support::encode_relay_request({RelayRequest::List{}}), true));
    EXPECT_EQ(describe(session->read_to_end().answer()), "sessions s1");
    session->open_stream_pending();
    EXPECT_FALSE(session->stream_granted(100ms));
    session->close();
    EXPECT_FALSE(session->stream_granted(generous));
    EXPECT_EQ(handler.taken().size(), 1u);
}

TEST_F(ConnectionServiceTest, SubscriptionForwardsLaterEventsOfItsSessionOnly) {
    start();
    FakePhone phone;
    gate.pair(phone.id());
    publish_relay_text(*bus, "s1", "before anyone listened");
    auto session = phone.connect(node());
    follow(*session, "s1");

    publish_relay_text(*bus, "s2", "other session");
    publish_relay_text(*bus, "", "no session");
    publish_relay_text(*bus, "s1", "one");
    publish_relay_permission(*bus, "s1", "current", "rm -rf build");
    publish_relay_text(*bus, "s10", "prefix is not equal");
    publish_relay_turn_done(*bus, "s1");

    auto first = session->next_event();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "one");
    auto second = session->next_event();
    ASSERT_TRUE(second && second->permission);
    EXPECT_EQ(second->permission->permission_id, "current");
    EXPECT_EQ(second->permission->detail, "rm -rf build");
    auto third = session->next_event();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->kind, relay_event_kind_turn_done);
    EXPECT_EQ(third->session_id, "s1");
    EXPECT_FALSE(session->next_event(50ms).has_value());
    EXPECT_TRUE(handler.taken().empty());  // a subscription never reaches the dispatcher
}

TEST_F(ConnectionServiceTest, EmptySessionIdFollowsOnlyEmptyIds) {
    start();
    FakePhone phone;
    gate.pair(phone.id());
    auto session = phone.connect(node());
    follow(*session, "");
    publish_relay_text(*bus, "s1", "named");
    publish_relay_text(*bus, "", "unnamed");
    auto event = session->next_event();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->text, "unnamed");
}

TEST_F(ConnectionServiceTest, SubscriptionGoesOnPastALag) {
    start();
    FakePhone phone;
    gate.pair(phone.id());
    auto session = phone.connect(node());
    follow(*session, "s1");

    // Every worker of the node held, so nothing is forwarded while more than the ring holds is published.
    std::latch holding(io_threads);
    std::latch release(1);
    for (int i = 0; i < io_threads; ++i)
        asio::post(io, [&] {
            holding.count_down();
            release.wait();
        });
    holding.wait();
    for (int i = 0; i < 1030; ++i) publish_relay_text(*bus, "s1", std::to_string(i));
    release.count_down();

    // The first event went straight to the waiting subscription; of the 1029 after it the ring kept the
    // newest 1024.
    auto first = session->next_event();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "0");
    auto resumed = session->next_event();
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->text, "6");
    std::string last;
    for (int i = 7; i < 1030; ++i) {
        auto event = session->next_event();
        ASSERT_TRUE(event) << i;
        last = event->text;
    }
    EXPECT_EQ(last, "1029");
    publish_relay_text(*bus, "s1", "after the lag");
    auto after = session->next_event();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->text, "after the lag");
}

TEST_F(ConnectionServiceTest, SubscriptionEndsAtTheNextEventAfterThePhoneLeft) {
    start();
    FakePhone phone;
    gate.pair(phone.id());
    {
        auto session = phone.connect(node());
        follow(*session, "s1");
        session->close();
        ASSERT_TRUE(session->wait_closed());
    }
    publish_relay_text(*bus, "s2", "another session: not written, so not noticed");
    EXPECT_TRUE(bus->has_receivers());
    // The node learns of the close asynchronously; the write after it fails and ends the subscription.
    const auto deadline = std::chrono::steady_clock::now() + generous;
    while (bus->has_receivers() && std::chrono::steady_clock::now() < deadline) {
        publish_relay_text(*bus, "s1", "anyone there?");
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(bus->has_receivers());
    EXPECT_EQ(wait_outcomes(1).back(), "ok");
}

// Which connections the bounds close, for sequences of arrivals ("+a": one from address a whose handshake
// then ends with a stranger's key; "~a": one from address a still in its handshake), ends of a handshake
// ("!1": connection number 1 showed a stranger's key) and departures ("-2": connection number 2 is proven
// or has ended), with room for 3 unproven past their handshake, 2 per address, 4 in their handshake and 3 of
// those per address.
TEST(RelayConnectionBounds, ClosesTheOldestUnprovenConnectionsBeyondTheBounds) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::vector<std::uint64_t> closed;
    } cases[] = {
        {"within the bounds", {"+a", "+b", "+a"}, {}},
        {"one address over its share", {"+a", "+b", "+a", "+a"}, {0}},
        {"over the total", {"+a", "+b", "+c", "+d"}, {0}},
        {"the oldest of the address, not of all", {"+b", "+a", "+a", "+a", "+a"}, {1, 2}},
        {"proven ones no longer count", {"+a", "+a", "-0", "+a", "-1", "+a", "+a"}, {2}},
        {"a proven one is never closed", {"+a", "-0", "+b", "+c", "+d", "+e"}, {1}},
        {"leaving twice changes nothing", {"+a", "-0", "-0", "+a", "+a"}, {}},
        // A paired phone's new connection is in its handshake while strangers flood from its own address or
        // from any other: none of them closes it, whatever their number past their handshake.
        {"a handshake outlasts its address's strangers", {"~a", "+a", "+a", "+a", "+a", "+a"}, {1, 2, 3}},
        {"a handshake outlasts all strangers", {"~a", "+b", "+c", "+d", "+e", "+f"}, {1, 2}},
        {"then the phone is proven", {"~a", "+a", "+a", "+a", "-0", "+a"}, {1, 2}},
        {"handshakes have a bound of their own", {"~a", "~a", "~b", "~c", "~d", "+e", "~f"}, {0, 1}},
        {"a stranger's key counts from its handshake's end", {"~a", "+a", "+a", "!0", "+a"}, {1, 0}},
        {"a closed handshake never comes back", {"~a", "~b", "~c", "~d", "~e", "!0", "+a", "+a", "+a"}, {0, 1, 5}},
        {"an address over its share of the handshakes", {"~a", "~a", "~a", "~b", "~a"}, {0}},
        {"one address's handshakes push out only its own", {"~b", "~a", "~a", "~a", "~a", "~a"}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RelayConnectionBounds limits({3, 2, 5s, 4, 3});
        std::vector<std::uint64_t> closed;
        std::uint64_t expected_number = 0;
        for (const std::string& step : c.steps) {
            if (step[0] == '+' || step[0] == '~') {
                const std::uint64_t number = expected_number++;
                EXPECT_EQ(limits.arrive(step.substr(1), [&closed, number] { closed.push_back(number); }), number);
                if (step[0] == '+') limits.handshake_done(number);
            } else if (step[0] == '!') {
                limits.handshake_done(std::stoull(step.substr(1)));
            } else {
                limits.leave(std::stoull(step.substr(1)));
            }
        }
        EXPECT_EQ(closed, c.closed);
    }
}

// A flood of connections from peers that never show a paired key is bounded, and the bounds never touch a
// paired phone: its subscription goes on and its new requests are answered.
TEST_F(ConnectionServiceTest, StrangersBeyondTheBoundsAreClosedOldestFirstAndPairedPhonesStayServed) {
    start(120s, {3, 3, 120s});
    FakePhone phone;
    gate.pair(phone.id());
    auto subscribed = phone.connect(node());
    follow(*subscribed, "s1");

    std::vector<std::unique_ptr<FakePhone>> strangers;
    std::vector<std::unique_ptr<FakePhone::Session>> sessions;
    for (int i = 0; i < 6; ++i) {
        strangers.push_back(std::make_unique<FakePhone>());
        sessions.push_back(strangers.back()->connect(node()));
        ASSERT_TRUE(sessions.back()->ok()) << sessions.back()->error();
    }
    // The three oldest were closed to make room; the idle time-out is far away.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(sessions[i]->wait_closed(30s)) << i;
    for (int i = 3; i < 6; ++i) EXPECT_FALSE(sessions[i]->wait_closed(50ms)) << i;

    publish_relay_text(*bus, "s1", "still followed");
    auto event = subscribed->next_event();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->text, "still followed");
    EXPECT_EQ(describe(phone.request(node(), {RelayRequest::List{}}).answer()), "sessions s1");
}

// Floods of strangers that connect and ask, many at once, from the paired phone's own address or from many
// others: the phone's new connections, each of them in its handshake while the strangers arrive, are all
// served, while the strangers past their handshake stay within their tight shares.
TEST_F(ConnectionServiceTest, APairedPhoneConnectingAnewIsServedThroughAFloodOfStrangers) {
    struct Flood {
        const char* name;
        int in_flight;
        int addresses;  // 0: the phone's own address
    };
    const Flood floods[] = {{"from the phone's address", 16, 0}, {"from other addresses", 24, 8}};
    start(120s, {4, 2, 120s});
    FakePhone phone;
    gate.pair(phone.id());
    for (const Flood& flood : floods) {
        SCOPED_TRACE(flood.name);
        std::vector<std::unique_ptr<FakePhone>> strangers;
        for (int i = 0; i < flood.in_flight; ++i)
            strangers.push_back(std::make_unique<FakePhone>(
                platform::p2p::generate_secret_key(),
                flood.addresses == 0 ? "127.0.0.1" : "127.0.0." + std::to_string(2 + i % flood.addresses)));
        std::atomic<bool> phone_done{false};
        std::atomic<int> stranger_requests{0};
        std::vector<std::thread> flooding;
        for (auto& stranger : strangers)
            flooding.emplace_back([&, who = stranger.get()] {
                while (!phone_done) {
                    who->request(node(), {RelayRequest::List{}});
                    ++stranger_requests;
                }
            });
        // The phone asks only once the flood is well under way, and again and again while it goes on.
        while (stranger_requests < 4 * flood.in_flight) std::this_thread::yield();
        std::vector<std::string> failed;
        for (int i = 0; i < 20; ++i) {
            const testing_support::RelayReply reply = phone.request(node(), {RelayRequest::List{}});
            if (describe(reply.answer()) != "sessions s1")
                failed.push_back(std::to_string(i) + ": " + reply.connect_error + " " + reply.bytes);
        }
        phone_done = true;
        for (auto& thread : flooding) thread.join();
        EXPECT_TRUE(failed.empty()) << ::testing::PrintToString(failed);
    }
}

// Floods of handshakes that never finish, sent on and on from before the paired phone's first request to after
// its last, each of which connects anew: at least twice the node's bound of handshakes in flight start between
// one request and the next. Initials that never come back, from the phone's own address or from fifty others,
// get a Retry and hold nothing. A flood that answers the Retry from two addresses holds handshakes and reaches
// their share per address, which pushes out only that address's own. Every request is answered.
TEST_F(ConnectionServiceTest, APairedPhoneIsServedThroughAFloodOfUnfinishedHandshakes) {
    struct Flood {
        const char* name;
        int addresses;  // 0: the phone's own address
        bool answer_retry;
    };
    const Flood floods[] = {
        {"from the phone's address", 0, false},
        {"from fifty addresses", 50, false},
        {"answering the Retry, from two addresses", 2, true},
    };
    constexpr std::size_t handshakes = 8;
    start(120s, {4, 2, 120s, handshakes, 3});
    FakePhone phone;
    gate.pair(phone.id());
    for (const Flood& flood : floods) {
        SCOPED_TRACE(flood.name);
        std::vector<std::string> from;
        for (int i = 0; i < flood.addresses; ++i) from.push_back("127.0.0." + std::to_string(2 + i));
        if (from.empty()) from.push_back("127.0.0.1");
        testing_support::HandshakeFlood flooding(
            {node().address, from, std::string(relay_alpn), 2, 0, flood.answer_retry});
        ASSERT_EQ(flooding.error(), "");
        ASSERT_TRUE(flooding.wait_sent(4 * handshakes));
        if (flood.answer_retry) wait_outcome_with("closed to make room for newer connections");
        std::vector<std::string> failed;
        for (int i = 0; i < 20; ++i) {
            const std::uint64_t before = flooding.sent();
            const testing_support::RelayReply reply = phone.request(node(), {RelayRequest::List{}});
            if (describe(reply.answer()) != "sessions s1")
                failed.push_back(std::to_string(i) + ": " + reply.connect_error + " " + reply.bytes);
            ASSERT_TRUE(flooding.wait_sent(before + 2 * handshakes));
        }
        flooding.stop();
        EXPECT_TRUE(failed.empty()) << ::testing::PrintToString(failed);
    }
}

// A connection whose peer is unknown must send its request in time; a paired phone may take its time.
TEST_F(ConnectionServiceTest, UnknownPeerThatSendsNothingIsClosedAfterTheFirstRequestLimit) {
    start(120s, {64, 8, 300ms});
    FakePhone paired_phone;
    gate.pair(paired_phone.id());
    FakePhone stranger;
    auto slow_paired = paired_phone.connect(node());
    auto silent = stranger.connect(node());
    ASSERT_TRUE(slow_paired->ok() && silent->ok());

    EXPECT_TRUE(silent->wait_closed(30s));  // long before the idle time-out of two minutes
    const auto outcome = wait_outcomes(1).back();
    EXPECT_NE(outcome.find("no request within the time allowed"), std::string::npos) << outcome;

    ASSERT_TRUE(slow_paired->open_stream());
    ASSERT_TRUE(slow_paired->write(testing_support::encode_relay_request({RelayRequest::List{}}), true));
    EXPECT_EQ(describe(slow_paired->read_to_end().answer()), "sessions s1");
}

}  // namespace
}  // namespace relay
