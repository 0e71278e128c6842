// The phone's messages and permission answers on their way to the windows: inbox slots of a test's own, the
// application handler over them, and the lock-guarded list they are made of.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "relay/request_dispatch.hpp"
#include "relay_node/guarded_list.hpp"
#include "relay_node/relay_handler.hpp"
#include "relay_node/relay_inbox.hpp"

namespace vantorel {
namespace {

using relay::PermissionDecision;

// An empty session with an empty text is accepted and stored like the other records, so
// send_message itself has no blank check. The refusal of blank text shows up on the handler's
// path, in the test of answered sends further down.
TEST(RelayInbox, KeepsAppendOrderAndEmptiesOnTake) {
    RelayInboxes inboxes;
    create_relay_inboxes(inboxes);
    EXPECT_TRUE(take_relay_messages(inboxes).empty());
    ASSERT_TRUE(send_message(inboxes, "s1", "first").ok());
    ASSERT_TRUE(send_message(inboxes, "s1", "second").ok());
    ASSERT_TRUE(send_message(inboxes, "", "").ok());
    // One take hands out all three records in append order and leaves the list empty, which the
    // next take confirms.
    EXPECT_EQ(take_relay_messages(inboxes),
              (std::vector<RelayInboxMessage>{{"s1", "first"}, {"s1", "second"}, {"", ""}}));
    EXPECT_TRUE(take_relay_messages(inboxes).empty());
}

// Each answer keeps the session and the request it names, so only the turn that asked takes it.
TEST(RelayInbox, DecisionsBecomeAllowFlagsAddressedByTheirIds) {
    RelayInboxes inboxes;
    create_relay_inboxes(inboxes);
    struct Case {
        const char* session;
        const char* permission;
        PermissionDecision decision;
        bool allow;
    };
    // Approve and Always both turn into a true flag, so the stored answer no longer tells them
    // apart. The three rows of session "s" have to stay first, because the checks below split the
    // expected list after its third entry.
    const Case cases[] = {
        {"s", "current", PermissionDecision::Approve, true},
        {"s", "current", PermissionDecision::Always, true},
        {"s", "current", PermissionDecision::Reject, false},
        {"", "", PermissionDecision::Always, true},
        {"other", "p-7", PermissionDecision::Reject, false},
        {"claude:x", "", PermissionDecision::Approve, true},
    };
    std::vector<RelayPermissionAnswer> expected;
    for (const auto& c : cases) {
        ASSERT_TRUE(answer_permission(inboxes, c.session, c.permission, c.decision).ok());
        expected.push_back({c.session, c.permission, c.allow});
    }
    // A window takes the answers for its own session; the others stay, in their order.
    const auto for_s = [](const RelayPermissionAnswer& answer) { return answer.session_id == "s"; };
    // The filtered take has to run before the unfiltered one, which empties the inbox whatever the
    // session.
    EXPECT_EQ(take_relay_permission_answers_for(for_s, inboxes),
              (std::vector<RelayPermissionAnswer>(expected.begin(), expected.begin() + 3)));
    EXPECT_EQ(take_relay_permission_answers(inboxes),
              (std::vector<RelayPermissionAnswer>(expected.begin() + 3, expected.end())));
    EXPECT_TRUE(take_relay_permission_answers(inboxes).empty());
}

// create_relay_inboxes is left out on purpose, so both slots are still empty. An append then comes
// back from the handler as an error answer, while a take returns an empty list instead of failing.
TEST(RelayInbox, AbsentInboxesRefuseAppendsAndTakeNothing) {
    RelayInboxes inboxes;
    AppRelayHandler handler(inboxes);
    struct Case {
        relay::RelayRequest request;
        std::string error;
    };
    const Case cases[] = {
        {{relay::RelayRequest::Send{"s", "hi"}}, "relay 인박스 미초기화"},
        {{relay::RelayRequest::Permission{"s", "current", PermissionDecision::Approve}}, "relay 권한 인박스 미초기화"},
    };
    for (const auto& c : cases) {
        auto answer = relay::relay_request_dispatch(handler, c.request);
        // get_if gives null when the answer holds another alternative, so the assertion has to
        // stop the test before the text is read.
        auto* error = std::get_if<relay::RelayResponse::Error>(&answer.body);
        ASSERT_NE(error, nullptr) << c.error;
        EXPECT_EQ(error->text, c.error);
    }
    EXPECT_TRUE(take_relay_messages(inboxes).empty());
    EXPECT_TRUE(take_relay_permission_answers(inboxes).empty());
}

// The second creation must leave both slots alone. If it put new lists in their place, the message
// and the answer queued before it would be lost and the takes below would come back empty.
TEST(RelayInbox, CreationKeepsInboxesThatExist) {
    RelayInboxes inboxes;
    create_relay_inboxes(inboxes);
    ASSERT_TRUE(send_message(inboxes, "s", "kept").ok());
    ASSERT_TRUE(answer_permission(inboxes, "s", "p", PermissionDecision::Approve).ok());
    create_relay_inboxes(inboxes);
    EXPECT_EQ(take_relay_messages(inboxes), (std::vector<RelayInboxMessage>{{"s", "kept"}}));
    EXPECT_EQ(take_relay_permission_answers(inboxes), (std::vector<RelayPermissionAnswer>{{"s", "p", true}}));
}

// A clock that a test moves by hand; the waiting side looks at it between short real waits.
struct HandClock {
    // The phone's thread reads the time while the test's thread moves it, so both go through this
    // lock.
    std::mutex mutex;
    SendReceipt::Clock::time_point at{};
    SendReceipt::Clock::time_point now() {
        std::lock_guard lock(mutex);
        return at;
    }
    void advance(std::chrono::milliseconds by) {
        std::lock_guard lock(mutex);
        at += by;
    }
};

// The answer of a phone's send is the window's: "ok" only for a send a window took and placed; the
// window's error otherwise; a send no window takes is taken back out when its time is up, and refused.
TEST(RelayInbox, ASendIsAnsweredWithWhatTheWindowDidWithIt) {
    struct Case {
        const char* name;
        std::string session;   // the window places only this session's sends
        std::string text;
        std::optional<std::string> window_error;
        std::string answer;   // "ok" or the error text
        bool reached_window;
    };
    // The phone always sends to session "s9". In the row that no window takes, the window looks
    // for "another", so its filter never matches and the send waits until its time is up. The
    // blank row is refused although a window for "s9" is looking.
    const Case cases[] = {
        {"placed", "s9", "from the phone", std::nullopt, "ok", true},
        {"the pane refused it", "s9", "from the phone", std::string("the pane did not take the message"),
         "the pane did not take the message", true},
        {"no window takes it", "another", "from the phone", std::nullopt, "the computer did not answer — nothing sent",
         false},
        {"blank", "s9", " \n ", std::nullopt, "empty message — nothing sent", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RelayInboxes inboxes;
        create_relay_inboxes(inboxes);
        // The handler's time function holds its own share of the clock, so the clock lives as long
        // as that function does.
        auto clock = std::make_shared<HandClock>();
        // The limit of 5000 ms is measured on the hand clock, while the 5 ms are a real pause
        // between looks at it. The loop below moves the clock by 100 ms a pass, so about 50 passes
        // use up the limit and the test does not wait five real seconds.
        AppRelayHandler handler(inboxes, SendWait{std::chrono::milliseconds(5000), [clock] { return clock->now(); },
                                                  std::chrono::milliseconds(5)});
        std::promise<relay::RelayResponse> answered;
        // The dispatch does not return until the send is settled, refused or out of time, so it
        // needs a thread of its own while this one plays the window.
        std::thread phone([&] {
            answered.set_value(relay::relay_request_dispatch(handler, {relay::RelayRequest::Send{"s9", c.text}}));
        });
        auto answer = answered.get_future();
        // The window's steps: each takes what it can place and answers it.
        bool reached = false;
        // The wait of 1 ms both checks for the phone's answer and paces the window's steps. The
        // loop ends as soon as the answer is there, whether a window gave it or the handler
        // refused the send by itself.
        while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            for (RelayInboxMessage& m :
                 take_relay_messages_for([&](std::string_view id) { return id == c.session; }, inboxes)) {
                reached = true;
                EXPECT_EQ(m.text, c.text);
                ASSERT_TRUE(m.receipt);
                // Settling without an error makes the phone's answer Ok. With an error, that text
                // reaches the phone unchanged.
                m.receipt->settle(c.window_error);
            }
            // Time moves after the window has looked, so each pass gives the window its chance
            // before the limit comes closer.
            clock->advance(std::chrono::milliseconds(100));
        }
        // The thread uses the handler, the promise and the case by reference, so it must end
        // before this round's locals go away.
        phone.join();
        const relay::RelayResponse response = answer.get();
        if (c.answer == "ok") {
            EXPECT_TRUE(std::holds_alternative<relay::RelayResponse::Ok>(response.body));
        } else {
            const auto* error = std::get_if<relay::RelayResponse::Error>(&response.body);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->text, c.answer);
        }
        EXPECT_EQ(reached, c.reached_window);
        // Nothing is left behind for a later window to send after the phone was told it was not sent.
        EXPECT_TRUE(take_relay_messages(inboxes).empty());
    }
}

// Unlike a send, a permission answer is Ok as soon as it is queued. No window has to take it
// first, so this test needs neither a second thread nor a clock.
TEST(RelayInbox, HandlerRoutesPermissionAnswersToItsInbox) {
    RelayInboxes inboxes;
    create_relay_inboxes(inboxes);
    AppRelayHandler handler(inboxes);
    auto answered = relay::relay_request_dispatch(
        handler, {relay::RelayRequest::Permission{"s9", "current", PermissionDecision::Reject}});
    EXPECT_TRUE(std::holds_alternative<relay::RelayResponse::Ok>(answered.body));
    EXPECT_EQ(take_relay_permission_answers(inboxes),
              (std::vector<RelayPermissionAnswer>{{"s9", "current", false}}));
}

TEST(RelayInbox, BrokenLockRefusesAppendsAndKeepsRecords) {
    RelayInboxes inboxes;
    create_relay_inboxes(inboxes);
    ASSERT_TRUE(send_message(inboxes, "s", "queued").ok());
    ASSERT_TRUE(answer_permission(inboxes, "s", "p", PermissionDecision::Approve).ok());
    // The lambda is generic because the two lists hold different record types. It adds an empty
    // record and then throws inside the write, which leaves the list half changed.
    auto fail_midway = [](auto& items) {
        items.emplace_back();
        throw std::runtime_error("writer failed");
    };
    // The exception reaches the caller, and from then on the list refuses work.
    EXPECT_THROW(inboxes.messages.get()->write(fail_midway), std::runtime_error);
    EXPECT_THROW(inboxes.permissions.get()->write(fail_midway), std::runtime_error);

    // A broken list gives the same error texts as an inbox that was never created, so a caller
    // cannot tell the two apart by the message.
    EXPECT_EQ(send_message(inboxes, "s", "refused").error().message, "relay 인박스 미초기화");
    EXPECT_EQ(answer_permission(inboxes, "s", "p", PermissionDecision::Approve).error().message,
              "relay 권한 인박스 미초기화");
    EXPECT_TRUE(take_relay_messages(inboxes).empty());
    EXPECT_TRUE(take_relay_permission_answers(inboxes).empty());
    // The count can still be read after the failure, although appends are refused and takes return
    // nothing.
    EXPECT_EQ(inboxes.messages.get()->queued(), 2u);  // the queued one and the half-written one stay
    EXPECT_EQ(inboxes.permissions.get()->queued(), 2u);
}

TEST(GuardedList, ParallelAppendsAreEachTakenOnceInTheirThreadsOrder) {
    GuardedList<std::pair<int, int>> list;
    constexpr int writers = 6, per_writer = 4000;
    std::atomic<int> finished{0};
    std::vector<std::pair<int, int>> seen[2];
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < per_writer; ++i) ASSERT_TRUE(list.append({w, i}));
            ++finished;
        });
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            for (;;) {
                // This must be read before the take. If all writers were done by then, the take
                // that follows gets whatever is left. Read after the take, a record appended
                // between the two could stay in the list unseen.
                const bool last = finished.load() == writers;
                auto taken = list.take();
                ASSERT_TRUE(taken.has_value());
                // Each taker fills its own vector, so these need no lock. They are read after the
                // threads are joined.
                seen[t].insert(seen[t].end(), taken->begin(), taken->end());
                if (last) return;
                std::this_thread::yield();
            }
        });
    for (auto& t : threads) t.join();

    std::vector<int> count(writers * per_writer, 0);
    for (const auto& taker : seen) {
        std::map<int, int> last_seen;
        // Order is checked for one taker and one writer at a time. The other taker may hold the
        // numbers between, so a writer's numbers must rise but may have gaps, such as 3 followed
        // by 7.
        for (auto [w, i] : taker) {
            auto found = last_seen.find(w);
            if (found != last_seen.end()) {
                EXPECT_LT(found->second, i) << "writer " << w << " out of order";
            }
            last_seen[w] = i;
            // Each record has its own place in the count: writer 2 with number 5 lands at 2 * 4000
            // + 5 = 8005. In the end 0 there means a lost record and 2 one taken twice.
            ++count[w * per_writer + i];
        }
    }
    // The assertion stops at the first bad record, which avoids up to 24000 failure lines.
    for (int k = 0; k < writers * per_writer; ++k) ASSERT_EQ(count[k], 1) << "record " << k;
}

}  // namespace
}  // namespace vantorel
