#include "agent/bridge/cli_session.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/log/log.hpp"

namespace vantorel::shell {

void RootView::stop_turn() {
    const std::size_t pane = active_pane;
    if (pane < pane_cli.size() && pane_cli[pane]) {
        pane_cli[pane]->interrupt();
        if (pane < pane_cli_interrupted.size()) pane_cli_interrupted[pane] = true;
        return;
    }
    vantorel_core::log::info("vantorel", "사용자 중단 요청 pane={}", pane);
    // The stop flag alone ends the turn: the approval gate ends a stopped turn's wait with a refusal. No
    // answer is written into the gate, which other panes' waiting actions share.
    if (pane < pane_cancel.size() && pane_cancel[pane]) pane_cancel[pane]->store(true);
}

}  // namespace vantorel::shell
