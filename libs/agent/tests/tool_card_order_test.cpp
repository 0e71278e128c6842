/*
 * Plays scripted answers through ToolCardOrder and checks which card each tool result is paired
 * with and when it is released. Calls are added in the order shown; results may arrive in another
 * order and are held until those of the earlier calls are there. take_result and finish both
 * return the results that have become ready, and run() turns these into lines that can be compared
 * with a case's expected list.
 */
#include "agent/bridge/tool_card_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace agent {
namespace {

// One step of an answer: a call shown (its id and card), a result arriving, or the answer's end.
struct Step {
    enum class Kind { Call, Result, Finish } kind;
    // Empty for a call or result without an id; such results are matched by order.
    std::string id;
    std::string text;  // the card of a call, the output of a result
    bool is_error = false;
    bool denied = false;
};
Step call(std::string id, std::string card) { return {Step::Kind::Call, std::move(id), std::move(card)}; }
Step result(std::string id, std::string output, bool is_error = false) {
    return {Step::Kind::Result, std::move(id), std::move(output), is_error};
}
// A denial is an error as well, with no output.
Step denial(std::string id) { return {Step::Kind::Result, std::move(id), "", true, true}; }
Step finish() { return {Step::Kind::Finish, "", ""}; }

// The results written, in the order written: "card <- output", marked "(error)" or "(denied)"; a result
// of no call shows "-" as its card.
std::vector<std::string> run(const std::vector<Step>& steps) {
    ToolCardOrder order;
    std::vector<std::string> written;
    // A batch may be empty, when the result is held, or have several entries, when one result
    // frees those waiting behind it.
    auto note = [&](const std::vector<ToolCardOrder::Ready>& ready) {
        for (const ToolCardOrder::Ready& r : ready) {
            std::string line = r.card.value_or("-") + " <- " + r.result.output;
            // Tested before is_error because a denial sets both flags.
            if (r.result.denied) line += " (denied)";
            else if (r.result.is_error) line += " (error)";
            written.push_back(line);
        }
    };
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::Kind::Call: order.add_call(step.id, step.text); break;
        case Step::Kind::Result:
            note(order.take_result(BridgeEvent::ToolResult{step.text, step.is_error, step.id, step.denied}));
            break;
        case Step::Kind::Finish: note(order.finish()); break;
        }
    }
    return written;
}

TEST(ToolCardOrder, EachCallReceivesItsOwnResultInCallOrder) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> written;
    };
    // In the second case c and b finish first and give nothing; the result of a then releases all
    // three in call order. In the stray case "zz" matches no call, but a is still open, so it is
    // held: "1" goes out first, then the stray without a card. At the end of an answer, a and c
    // have no result and become empty errors around the held "2".
    const std::vector<Case> cases = {
        {"approve, deny, approve: the denied call keeps its denial",
         {call("a", "step1"), call("b", "step2"), call("c", "step3"), denial("a"), result("b", "step2 out"),
          result("c", "step3 out")},
         {"step1 <-  (denied)", "step2 <- step2 out", "step3 <- step3 out"}},
        {"a later call's result waits for the earlier call's",
         {call("a", "edit"), call("b", "mkdir"), call("c", "make test"), result("c", "3 tests FAILED", true),
          result("b", ""), result("a", "")},
         {"edit <- ", "mkdir <- ", "make test <- 3 tests FAILED (error)"}},
        {"results without ids go by order",
         {call("", "one"), call("", "two"), result("", "1"), result("", "2")}, {"one <- 1", "two <- 2"}},
        {"an id of no call waits until no call does, then stands alone",
         {call("a", "one"), result("zz", "stray"), result("a", "1")}, {"one <- 1", "- <- stray"}},
        {"an id of no call with nothing waiting is written at once", {result("zz", "stray")}, {"- <- stray"}},
        {"the end writes held results; a call that never finished fails empty",
         {call("a", "one"), call("b", "two"), call("c", "three"), result("b", "2"), finish()},
         {"one <-  (error)", "two <- 2", "three <-  (error)"}},
        {"the same id twice: each result takes the next call of that id",
         {call("a", "first"), call("a", "second"), result("a", "x"), result("a", "y")},
         {"first <- x", "second <- y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.steps), c.written) << c.name;
}

// After clear() or finish() the object holds no open call, and it can be used again for the next
// answer.
TEST(ToolCardOrder, NothingWaitsAfterTheEndOrAClear) {
    ToolCardOrder order;
    order.add_call("a", "one");
    // A call that was shown and has no result yet counts as waiting.
    EXPECT_TRUE(order.waiting());
    order.clear();
    EXPECT_FALSE(order.waiting());
    // A result of the forgotten call names no call now.
    const std::vector<ToolCardOrder::Ready> ready = order.take_result(BridgeEvent::ToolResult{"late", false, "a"});
    // With no call open there is nothing to wait for, so the late result comes back at once, but
    // without a card.
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_FALSE(ready[0].card);
    order.add_call("b", "two");
    // b never got a result, so finish() itself supplies its single entry.
    EXPECT_EQ(order.finish().size(), 1u);
    EXPECT_FALSE(order.waiting());
}

}  // namespace
}  // namespace agent
