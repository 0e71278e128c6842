/*
 * Finds whose turn waits for an approval by comparing the asker of the gate's pending request with
 * the stop flags of the panes or of the detached turns. Both lookups give nothing without a
 * control, a request or a match.
 */
#include "handlers/asking_pane.hpp"

#include "agent/tools/approval.hpp"
#include "state/root_view.hpp"

namespace vantorel::handlers {

std::optional<std::size_t> asking_pane(const shell::RootView& view) {
    if (!view.agent_control) return std::nullopt;
    const std::optional<agent::ApprovalGate::Request> asked = view.agent_control->pending_request();
    if (!asked) return std::nullopt;
    // A turn waits with its pane's stop flag, which stays the pane's own from one turn to the next.
    for (std::size_t pane = 0; pane < view.pane_cancel.size(); ++pane)
        if (view.pane_cancel[pane] && view.pane_cancel[pane].get() == asked->asker) return pane;
    return std::nullopt;
}

std::optional<std::size_t> asking_detached_turn(const shell::RootView& view) {
    if (!view.agent_control) return std::nullopt;
    const std::optional<agent::ApprovalGate::Request> asked = view.agent_control->pending_request();
    if (!asked) return std::nullopt;
    // Flags are compared by address, not by value, and an empty one is skipped so that it cannot
    // match a null asker.
    for (std::size_t turn = 0; turn < view.detached_turns.size(); ++turn)
        if (view.detached_turns[turn].cancel && view.detached_turns[turn].cancel.get() == asked->asker) return turn;
    return std::nullopt;
}

}  // namespace vantorel::handlers
