// The frame prelude's watch over an installation started from the install prompt. It counts drawn frames,
// not time, and has no end but finding the agent (or a new request for a missing agent, which clears it).

#include "agent/bridge/cli_env.hpp"
#include "engine/pane_agent_switch.hpp"
#include "frame/frame_steps.hpp"
#include "handlers/frame_handlers.hpp"
#include "state/root_view.hpp"

namespace vantorel::frame {

void watch_cli_install(shell::RootView& view) {
    if (view.cli_install_kind >= shell::kNoCliAgent) return;
    if (view.cli_install_recheck > 0) {
        --view.cli_install_recheck;
        return;
    }
    const auto kind = static_cast<vantorel_core::CliKind>(view.cli_install_kind);
    if (!agent::cli_installed(kind)) {
        view.cli_install_recheck = handlers::kInstallRecheckFrames;
        return;
    }
    view.cli_install_kind = shell::kNoCliAgent;
    engine::switch_pane_agent(view, view.cli_install_pane,
                              kind == vantorel_core::CliKind::Claude ? shell::PaneAgent::Claude : shell::PaneAgent::Codex);
}

}  // namespace vantorel::frame
