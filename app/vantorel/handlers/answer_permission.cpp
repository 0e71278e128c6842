#include <iterator>
#include <utility>

#include "agent/tools/approval.hpp"
#include "handlers/pane_busy.hpp"
#include "state/root_view.hpp"

namespace vantorel::shell {

void RootView::answer_permission(bool allow) {
    // The gate wakes the waiting worker itself; an answer with nothing waiting is dropped there.
    agent_control->answer(allow);
    // While the active pane's turn runs, its last message is the answer being written: the update step keeps
    // replacing that message's text with the turn's output. The decision line goes in front of it, so it is
    // neither overwritten nor split from the answer it belongs to.
    const std::size_t before = messages.size();
    const bool running = handlers::is_pane_busy(*this, active_pane) && before > 0 &&
                         messages.back().role == vantorel_core::ChatRole::Assistant;
    resolve_pending_command(allow ? vantorel_core::CommandDecision::Approved
                                  : vantorel_core::CommandDecision::Denied);
    if (running && messages.size() == before + 1)
        std::swap(messages[before - 1], messages[before]);
}

}  // namespace vantorel::shell
