/*
 * Turns a notice button into a message for the active pane's agent or an install command in the
 * terminal. Updating ends in the same removal as dismissing.
 */
#include "handlers/cli_notice_handlers.hpp"

#include <algorithm>
#include <mutex>

#include "handlers/frame_handlers.hpp"
#include "state/root_view.hpp"

namespace vantorel::handlers {

void resume_cli_pane(shell::RootView& view) {
    const std::size_t pane = view.active_pane;
    if (pane >= view.pane_agent.size() || view.pane_agent[pane] == shell::PaneAgent::Builtin) return;
    if (pane < view.pane_cli_interrupted.size()) view.pane_cli_interrupted[pane] = false;
    view.send_cli_input(pane, kCliResumeText, {});
}

std::optional<std::string> cli_update_command(std::uint8_t kind) {
    switch (kind) {
        case 0:
            return "npm i -g @anthropic-ai/claude-code@latest";
        case 1:
            return "npm i -g @openai/codex@latest";
        default:
            return std::nullopt;
    }
}

void update_cli_agent(shell::RootView& view, std::uint8_t kind) {
    if (const std::optional<std::string> command = cli_update_command(kind))
        view.run_in_terminal(with_agents_path(*command));
    // Runs for an unknown kind too: kind 2 starts no command, yet its entries go.
    dismiss_cli_update(view, kind);
}

void dismiss_cli_update(shell::RootView& view, std::uint8_t kind) {
    if (!view.cli_versions) return;
    {
        const std::lock_guard lock(view.cli_versions->mutex);
        std::erase_if(view.cli_versions->updates, [kind](const agent::CliUpdate& update) { return update.kind == kind; });
    }
    // Counted up after the erase, with release order, so a reader that acquires the new count also
    // sees the shortened list.
    view.cli_versions->changes.fetch_add(1, std::memory_order_release);
}

}  // namespace vantorel::handlers
