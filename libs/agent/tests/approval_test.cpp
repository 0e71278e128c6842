/*
 * Tests how ApprovalGate decides tool calls by mode, by an answer or by a stop flag. Where the
 * gate has to ask, approve blocks, so the test runs it through std::async and plays the user from
 * its own thread. It first polls until the request is pending, then answers or sets the flag, and
 * reads the decision from the future. The order matters because an answer given while nothing is
 * pending is ignored.
 */
#include "agent/tools/approval.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace agent {
namespace {

using namespace std::chrono_literals;

// Waits until the gate shows a pending request with that summary.
bool wait_for_pending(const ApprovalGate& gate, const std::string& summary,
                      std::chrono::milliseconds limit = 30s) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (gate.pending() == summary)
            return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

TEST(ApprovalGate, ModesThatNeverAsk) {
    struct Case {
        ApprovalMode mode;
        const char* tool;
        bool expected;
    } cases[] = {
        {ApprovalMode::Plan, "bash", false},
        {ApprovalMode::Plan, "edit_file", false},
        {ApprovalMode::Plan, "write_file", false},
        {ApprovalMode::Bypass, "bash", true},
        {ApprovalMode::Bypass, "edit_file", true},
        {ApprovalMode::Bypass, "write_file", true},
        {ApprovalMode::AcceptEdits, "edit_file", true},
        {ApprovalMode::AcceptEdits, "write_file", true},
    };
    // approve runs on the test thread here: a mode that asked by mistake would block, as nobody is
    // there to answer.
    for (const auto& c : cases) {
        ApprovalGate gate(c.mode);
        std::atomic<bool> cancel{false};
        EXPECT_EQ(gate.approve(c.tool, "summary", cancel), c.expected) << c.tool << " " << int(c.mode);
        EXPECT_FALSE(gate.pending());
    }
}

TEST(ApprovalGate, AcceptEditsAsksForBashAndReturnsTheAnswer) {
    // Each answer gets a fresh gate, so the second round can't pass on something left from the
    // first.
    for (bool allow : {true, false}) {
        ApprovalGate gate(ApprovalMode::AcceptEdits);
        std::atomic<bool> cancel{false};
        auto answer = std::async(std::launch::async, [&] { return gate.approve("bash", "ls", cancel); });
        ASSERT_TRUE(wait_for_pending(gate, "ls"));
        gate.answer(allow);
        EXPECT_EQ(answer.get(), allow);
        EXPECT_FALSE(gate.pending());
    }
}

TEST(ApprovalGate, AnswerWithNothingPendingIsIgnored) {
    ApprovalGate gate;
    gate.answer(true);
    std::atomic<bool> cancel{false};
    auto answer = std::async(std::launch::async, [&] { return gate.approve("bash", "make", cancel); });
    ASSERT_TRUE(wait_for_pending(gate, "make"));
    // Still blocked after 150 ms, so the early approval was not stored for this request.
    EXPECT_EQ(answer.wait_for(150ms), std::future_status::timeout);
    // Refusing here, after the earlier approval, shows which of the two answers decided the call.
    gate.answer(false);
    EXPECT_FALSE(answer.get());
}

TEST(ApprovalGate, TwoPanesAreServedOneAfterTheOther) {
    ApprovalGate gate;
    std::atomic<bool> first_cancel{false}, second_cancel{false};
    auto first = std::async(std::launch::async, [&] { return gate.approve("bash", "first", first_cancel); });
    ASSERT_TRUE(wait_for_pending(gate, "first"));
    auto second =
        std::async(std::launch::async, [&] { return gate.approve("bash", "second", second_cancel); });
    // The second request waits behind the first and does not replace it.
    EXPECT_EQ(second.wait_for(250ms), std::future_status::timeout);
    EXPECT_EQ(gate.pending(), "first");

    // Without an id the answer goes to the request now pending, which is "first"; settling it lets
    // "second" move up.
    gate.answer(true);
    EXPECT_TRUE(first.get());
    ASSERT_TRUE(wait_for_pending(gate, "second"));
    gate.answer(false);
    EXPECT_FALSE(second.get());
    EXPECT_FALSE(gate.pending());
}

// An answer names the request it was given for: one for a request that was settled, even when the next
// one shows the same command, is dropped and the next request still waits.
TEST(ApprovalGate, AnAnswerForAnotherRequestIsDropped) {
    ApprovalGate gate;
    std::atomic<bool> cancel{false};
    auto first = std::async(std::launch::async, [&] { return gate.approve("bash", "make", cancel); });
    ASSERT_TRUE(wait_for_pending(gate, "make"));
    // The id is read while the request is still pending, because a settled request is no longer
    // shown.
    const std::uint64_t first_id = gate.pending_request()->id;
    gate.answer(first_id, true);
    EXPECT_TRUE(first.get());
    auto second = std::async(std::launch::async, [&] { return gate.approve("bash", "make", cancel); });
    // Both requests carry the summary "make", so only the id can tell them apart.
    ASSERT_TRUE(wait_for_pending(gate, "make"));
    const std::uint64_t second_id = gate.pending_request()->id;
    EXPECT_NE(second_id, first_id);
    const struct {
        std::uint64_t id;
        const char* what;
    } stale[] = {{first_id, "the settled request"}, {second_id + 1, "a request not yet asked"}, {0, "no request"}};
    for (const auto& c : stale) {
        // All three ids carry an approval, so a wrong match would settle the request and the
        // pending check or the final refusal would fail.
        gate.answer(c.id, true);
        EXPECT_EQ(gate.pending(), "make") << c.what;
    }
    // Had one of the approvals above reached it, the request would have been allowed.
    gate.answer(second_id, false);
    EXPECT_FALSE(second.get());
}

TEST(ApprovalGate, StopWhileWaitingForTheAnswerRefusesWithinASlice) {
    ApprovalGate gate;
    std::atomic<bool> cancel{false};
    auto answer = std::async(std::launch::async, [&] { return gate.approve("bash", "sleep 100", cancel); });
    ASSERT_TRUE(wait_for_pending(gate, "sleep 100"));
    // Taken before the flag is set, so the measured time covers the whole delay until approve
    // returns.
    auto stopped_at = std::chrono::steady_clock::now();
    cancel = true;
    // No answer is ever given; the stop flag alone ends the wait, and it counts as a refusal.
    EXPECT_FALSE(answer.get());
    // Bounded by one wait slice; the margin is for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, 10s);
    EXPECT_FALSE(gate.pending());
}

TEST(ApprovalGate, StopWhileQueuedBehindAnotherPaneRefusesAndLeavesTheFirstWaiting) {
    ApprovalGate gate;
    std::atomic<bool> first_cancel{false}, second_cancel{false};
    auto first = std::async(std::launch::async, [&] { return gate.approve("bash", "first", first_cancel); });
    ASSERT_TRUE(wait_for_pending(gate, "first"));
    auto second =
        std::async(std::launch::async, [&] { return gate.approve("bash", "second", second_cancel); });
    // The second request is seen waiting behind the first before it is stopped.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (gate.queued() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    // Queued counts only requests waiting behind the pending one, so "first" is not included.
    ASSERT_EQ(gate.queued(), 1u);
    // Each call watches the flag it was given, so this stops the queued request and leaves "first"
    // pending.
    second_cancel = true;
    EXPECT_FALSE(second.get());
    EXPECT_EQ(gate.queued(), 0u);
    EXPECT_EQ(gate.pending(), "first");
    // The first request can still be approved after the one behind it has left the queue.
    gate.answer(true);
    EXPECT_TRUE(first.get());
}

TEST(ApprovalGate, PaneApprovalUsesThePanesStopFlag) {
    auto gate = std::make_shared<ApprovalGate>(ApprovalMode::AcceptEdits);
    // The flag is set from the start, so every call below runs as if the pane were already
    // stopped.
    auto cancel = std::make_shared<std::atomic<bool>>(true);
    PaneApproval hook(gate, cancel);
    // AcceptEdits allows the edit without asking, and the stop flag doesn't change that.
    EXPECT_TRUE(hook.approve("write_file", "write_file: a"));
    EXPECT_FALSE(hook.approve("bash", "ls"));  // already stopped: refused without a prompt
    EXPECT_FALSE(gate->pending());
    // The hook shares this gate, so the new mode applies to its next call. Bypass then allows the
    // same bash command that was refused above, although the flag is still set.
    gate->set_mode(ApprovalMode::Bypass);
    EXPECT_TRUE(hook.approve("bash", "ls"));
}

}  // namespace
}  // namespace agent
