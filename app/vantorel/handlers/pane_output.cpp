// Agent output into a pane's conversation, and the fresh restart of the active pane's command-line agent.

#include "engine/pane_agent_switch.hpp"
#include "handlers/pane_message_list.hpp"
#include "state/root_view.hpp"

namespace vantorel::shell {

void RootView::append_output(std::size_t pane, std::string_view text) {
    const WindowServices& services = installed_window_services();
    if (pane < pane_cli_session.size() && pane_cli_session[pane] && services.relay_event_bus &&
        services.publish_relay_text) {
        if (std::shared_ptr<relay::RelayEventBus> bus = services.relay_event_bus())
            services.publish_relay_text(*bus, *pane_cli_session[pane], text);
    }
    std::vector<vantorel_core::ChatMessage>* destination = handlers::pane_message_list(*this, pane);
    if (destination == nullptr) return;  // a pane without a list has nowhere to show it
    // Output goes on in the last answer; after a question or a notice (a model change, a stop) it starts one.
    if (destination->empty() || destination->back().role != vantorel_core::ChatRole::Assistant ||
        destination->back().kind == vantorel_core::MessageKind::Notice)
        destination->push_back({vantorel_core::ChatRole::Assistant, std::string()});
    // Kept whole; the timeline shows a long message cut (conversation/shown_text).
    destination->back().text.append(text);
}

void RootView::restart_active_pane() {
    const std::size_t pane = active_pane;
    if (pane >= pane_agent.size() || pane_agent[pane] == PaneAgent::Builtin)
        return;
    if (pane < pane_cli_session.size())
        pane_cli_session[pane].reset();
    take_queued(pane);
    engine::switch_pane_agent(*this, pane, pane_agent[pane]);
}

}  // namespace vantorel::shell
