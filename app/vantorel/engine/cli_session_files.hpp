#pragma once
// The window's use of the command-line agents' session files: its list of sessions for the active pane's
// project, and the refill of the panes that ran a command-line agent when the window was last open.

#include <string>
#include <vector>

namespace vantorel::shell {
class RootView;
}

namespace vantorel::engine {

// Rebuilds the window's command-line session list for the active pane's project.
void refresh_cli_session_list(shell::RootView& view);

// For each pane with a folder whose stored agent name (`pane_mode`) is "claude" or "codex": switches it to
// that agent and, when its stored session's transcript is found, shows it as the pane's conversation.
void refill_cli_panes(shell::RootView& view, const std::vector<std::string>& pane_mode);

}  // namespace vantorel::engine
