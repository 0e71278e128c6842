// The update loop's watch over an installation started from the install prompt. It looks on the loop's clock,
// which runs while the window is idle and draws nothing, and has no end but finding the agent (or a new
// request for a missing agent, which clears it); the step that finds it redraws the window.

#include "agent/bridge/cli_env.hpp"
#include "engine/pane_agent_switch.hpp"
#include "frame/frame_steps.hpp"
#include "handlers/frame_handlers.hpp"
#include "state/root_view.hpp"

namespace vantorel::frame {

bool watch_cli_install(shell::RootView& view, platform::ui::Instant now) {
    if (view.cli_install_kind >= shell::kNoCliAgent) return false;
    if (view.cli_install_look_at && now < *view.cli_install_look_at) return false;
    const auto kind = static_cast<vantorel_core::CliKind>(view.cli_install_kind);
    if (!agent::cli_installed(kind)) {
        view.cli_install_look_at = now + handlers::kInstallRecheckInterval;
        return false;
    }
    view.cli_install_kind = shell::kNoCliAgent;
    engine::switch_pane_agent(view, view.cli_install_pane,
                              kind == vantorel_core::CliKind::Claude ? shell::PaneAgent::Claude : shell::PaneAgent::Codex);
    return true;
}

}  // namespace vantorel::frame
