#include "agent/tools/approval.hpp"
#include "shell/root_view.hpp"

namespace vantorel::shell {

void RootView::answer_permission(bool allow) {
    // The gate wakes the waiting worker itself; an answer with nothing waiting is dropped there.
    agent_control->answer(allow);
    resolve_pending_command(allow ? vantorel_core::CommandDecision::Approved
                                  : vantorel_core::CommandDecision::Denied);
}

}  // namespace vantorel::shell
