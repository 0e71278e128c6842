#pragma once
// The results of one answer's tool calls, handed out one per call and in the order of the calls, so that
// every call's card receives its own result. A result names its call by id where the stream gives one,
// else it belongs to the oldest call still waiting; one that arrives before an earlier call's is held
// until the calls before it have theirs.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "agent/bridge/bridge_event.hpp"

namespace agent {

class ToolCardOrder {
  public:
    // A result ready to be written. `card` is the label its call was shown with; none for a result that
    // names no call of this answer (it is written after every waiting call has its own).
    struct Ready {
        BridgeEvent::ToolResult result;
        std::optional<std::string> card;
        bool operator==(const Ready&) const = default;
    };

    // A call was shown under `card`; its result is awaited.
    void add_call(std::string id, std::string card);
    // The results that may be written now, in call order (possibly none).
    std::vector<Ready> take_result(BridgeEvent::ToolResult result);
    // The answer is over: every result still held, a call that never got one with an empty failed
    // result. Nothing is awaited afterwards.
    std::vector<Ready> finish();
    // Forgets every call and result (a new answer begins).
    void clear();
    bool waiting() const { return !calls_.empty(); }

  private:
    struct Call {
        std::string id;
        std::string card;
        std::optional<BridgeEvent::ToolResult> result;
    };
    std::deque<Call>::iterator call_for(const BridgeEvent::ToolResult& result);
    void release_ready(std::vector<Ready>& ready);

    std::deque<Call> calls_;                      // the first has no result yet
    std::vector<BridgeEvent::ToolResult> loose_;  // results naming no call, held while calls wait
};

}  // namespace agent
