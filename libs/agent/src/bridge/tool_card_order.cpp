/*
 * Puts tool results back into the order in which their calls were added, so that each card is
 * written together with its own result. Results wait in calls_ until the calls before them are
 * answered, or in loose_ when they match no call.
 */
#include "agent/bridge/tool_card_order.hpp"

#include <algorithm>
#include <utility>

namespace agent {

void ToolCardOrder::add_call(std::string id, std::string card) {
    calls_.push_back(Call{std::move(id), std::move(card), std::nullopt});
}

// Finds the oldest unanswered call with the result's id; a result without an id goes to the oldest
// unanswered call.
std::deque<ToolCardOrder::Call>::iterator ToolCardOrder::call_for(const BridgeEvent::ToolResult& result) {
    return std::find_if(calls_.begin(), calls_.end(), [&](const Call& call) {
        return !call.result && (result.id.empty() || call.id == result.id);
    });
}

void ToolCardOrder::release_ready(std::vector<Ready>& ready) {
    // Only the front is released: with calls A and B, a result for B waits until A has one, then
    // both leave as A, B.
    while (!calls_.empty() && calls_.front().result) {
        ready.push_back(Ready{std::move(*calls_.front().result), std::move(calls_.front().card)});
        calls_.pop_front();
    }
    // A result of no call is written only when no call waits: written earlier, it would be read as
    // the waiting call's own.
    if (calls_.empty()) {
        for (BridgeEvent::ToolResult& result : loose_) ready.push_back(Ready{std::move(result), std::nullopt});
        loose_.clear();
    }
}

std::vector<ToolCardOrder::Ready> ToolCardOrder::take_result(BridgeEvent::ToolResult result) {
    std::vector<Ready> ready;
    if (auto call = call_for(result); call != calls_.end())
        call->result = std::move(result);
    else
        loose_.push_back(std::move(result));
    release_ready(ready);
    return ready;
}

// Calls still open get an empty, failed result, so nothing holds back the queue and the loose
// results leave too.
std::vector<ToolCardOrder::Ready> ToolCardOrder::finish() {
    for (Call& call : calls_) {
        if (!call.result)
            call.result = BridgeEvent::ToolResult{std::string(), true, call.id};
    }
    std::vector<Ready> ready;
    release_ready(ready);
    return ready;
}

void ToolCardOrder::clear() {
    calls_.clear();
    loose_.clear();
}

}  // namespace agent
