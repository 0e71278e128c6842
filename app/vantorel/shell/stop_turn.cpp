// Least stop of the active pane's turn, kept until the update loop's own version lands in this file.

#include "shell/root_view.hpp"
#include "vantorel_core/log/log.hpp"

namespace vantorel::shell {

void RootView::stop_turn() {
    const std::size_t pane = active_pane;
    if (pane < pane_cli.size() && pane_cli[pane]) {
        pane_cli[pane]->interrupt();
        if (pane < pane_cli_interrupted.size())
            pane_cli_interrupted[pane] = true;
        return;
    }
    vantorel_core::log::info("vantorel", "사용자 중단 요청 pane={}", pane);
    // No refusal is written into the approval gate: the waiting request may be another pane's. The gate
    // ends this turn's own wait with a refusal when it sees the stop flag.
    if (pane < pane_cancel.size() && pane_cancel[pane])
        pane_cancel[pane]->store(true);
}

}  // namespace vantorel::shell
