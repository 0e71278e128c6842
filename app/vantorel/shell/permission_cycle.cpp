// Shift+Tab on a command-line agent pane: the agent's next permission mode. Claude takes the new mode at
// once; Codex keeps it for its next turn, so a running Codex turn shows the mode it will get as pending.

#include "agent/bridge/cli_session.hpp"
#include "state/root_view.hpp"

namespace vantorel::shell {

void RootView::cycle_cli_permission_mode(platform::ui::Context<RootView>& cx) {
    const std::size_t pane = active_pane;
    const bool command_line_pane = pane < pane_agent.size() && pane_agent[pane] != PaneAgent::Builtin;
    if (command_line_pane && pane < pane_cli.size() && pane_cli[pane]) {
        agent::CliSession& session = *pane_cli[pane];
        const auto kind = static_cast<vantorel_core::CliKind>(pane_agent[pane]);
        const agent::PermissionMode next = agent::next_permission_mode(kind, session.permission_mode());
        session.set_permission_mode(next);
        if (kind == vantorel_core::CliKind::Codex && session.turn_open() && pane < pane_cli_mode_pending.size())
            pane_cli_mode_pending[pane] = std::string(agent::permission_mode_label(next, language));
    }
    cx.notify();
}

}  // namespace vantorel::shell
