/*
 * Moves panes between the built-in agent and a command-line one through engine::switch_pane_agent,
 * and keeps the role of the window and its active pane the same. A pane index is checked before a
 * per-pane list is read.
 */
#include "handlers/agent_chips.hpp"

#include "engine/pane_agent_switch.hpp"
#include "state/root_view.hpp"

namespace vantorel::handlers {

using shell::PaneAgent;

void on_mode_click(shell::RootView& view, vantorel_core::AgentRole role) {
    const std::size_t pane = view.active_pane;
    if (pane < view.pane_agent.size() && view.pane_agent[pane] != PaneAgent::Builtin)
        engine::switch_pane_agent(view, pane, PaneAgent::Builtin);
    view.mode = role;
    if (pane < view.pane_model_mode.size())
        view.pane_model_mode[pane] = role;
    view.save_ui_settings();
}

void on_provider_chip_click(shell::RootView& view, std::size_t pane, PaneAgent kind) {
    view.switch_pane(pane);
    const PaneAgent current = pane < view.pane_agent.size() ? view.pane_agent[pane] : PaneAgent::Builtin;
    // A pane beyond the list counts as built-in, so its click asks for kind.
    engine::switch_pane_agent(view, pane, current == kind ? PaneAgent::Builtin : kind);
}

}  // namespace vantorel::handlers
