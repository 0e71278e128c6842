// The update loop's watch over an installation started from the install prompt. It looks on the loop's clock,
// which runs while the window is idle and draws nothing, and ends on finding the agent, on the install line's
// end without the agent (its exit status written; the window says so and offers the install again), or on a
// new request for a missing agent, which clears it; the step that ends it redraws the window.

#include "agent/bridge/cli_env.hpp"
#include "engine/pane_agent_switch.hpp"
#include "frame/frame_steps.hpp"
#include "handlers/follow_ups.hpp"
#include "handlers/frame_handlers.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/store/whole_file.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::frame {

namespace {

// The exit status the install line wrote when it ended; none while it runs.
std::optional<std::string> install_status(const std::filesystem::path& path) {
    const vantorel_core::WholeFile file = vantorel_core::read_file_text(path);
    if (!file.ok()) return std::nullopt;
    std::string status = file.contents;
    while (!status.empty() && (status.back() == '\n' || status.back() == '\r' || status.back() == ' ')) status.pop_back();
    if (status.empty()) return std::nullopt;  // opened, not written yet
    return status;
}

}  // namespace

bool watch_cli_install(shell::RootView& view, platform::ui::Instant now) {
    if (view.cli_install_kind >= shell::kNoCliAgent) return false;
    if (view.cli_install_look_at && now < *view.cli_install_look_at) return false;
    const auto kind = static_cast<vantorel_core::CliKind>(view.cli_install_kind);
    if (!agent::cli_installed(kind)) {
        const std::optional<std::string> status = install_status(handlers::cli_install_status_path(view.cli_install_kind));
        if (!status) {
            view.cli_install_look_at = now + handlers::kInstallRecheckInterval;
            return false;
        }
        // The install line ended and the agent is still not there: a failed or interrupted install.
        const std::string name = kind == vantorel_core::CliKind::Claude ? "Claude" : "Codex";
        handlers::show_toast_text(view,
                                  vantorel_core::i18n_lookup_with2(view.language, "cli.install.failed", name, *status),
                                  handlers::kLongToastFrames);
        view.cli_install_prompt = view.cli_install_kind;
        view.cli_install_prompt_pane = view.cli_install_pane;
        view.cli_install_kind = shell::kNoCliAgent;
        return true;
    }
    view.cli_install_kind = shell::kNoCliAgent;
    engine::switch_pane_agent(view, view.cli_install_pane,
                              kind == vantorel_core::CliKind::Claude ? shell::PaneAgent::Claude : shell::PaneAgent::Codex);
    return true;
}

}  // namespace vantorel::frame
