#include "agent/bridge/cli_session.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::shell {

void RootView::refuse_cli_permission(std::size_t pane) {
    if (pane >= pane_permission.size() || !pane_permission[pane]) return;
    const agent::BridgeEvent::PermissionRequest request = std::move(*pane_permission[pane]);
    pane_permission[pane].reset();
    if (pane < pane_cli.size() && pane_cli[pane]) pane_cli[pane]->answer_permission(request, false);
}

void RootView::return_queued_to_draft() {
    const std::size_t pane = active_pane;
    if (pane >= queued_text.size() || !queued_text[pane]) return;
    std::string queued = std::move(*queued_text[pane]);
    queued_text[pane].reset();
    set_input(vantorel_core::trim(input).empty() ? std::move(queued) : queued + "\n\n" + input);
}

void RootView::stop_turn() {
    const std::size_t pane = active_pane;
    if (pane < pane_cli.size() && pane_cli[pane]) {
        // The refusal goes before the interrupt, as the agent would read them.
        refuse_cli_permission(pane);
        if (pane_cli[pane]->input_waiting()) return_queued_to_draft();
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
