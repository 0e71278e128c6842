#pragma once
// The window's use of the command-line agents' session files: its list of sessions for the active pane's
// project, the transcript a row opens, and the refill of the panes that ran a command-line agent when the
// window was last open. The files are read on threads of the window services, never on the UI thread; what
// they read reaches the window through `take_cli_session_reads`, which the update step calls.

#include <string>
#include <vector>

#include "vantorel_core/cli/cli_session_list.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::engine {

// Starts rebuilding the window's command-line session list for the active pane's project; a list job started
// before it no longer counts.
void refresh_cli_session_list(shell::RootView& view);
// Takes what finished, then starts a rebuild when the active pane's folder is neither the one listed nor the
// one being listed (the sidebar calls it as it draws the list).
void refresh_stale_cli_session_list(shell::RootView& view);

// Binds the active pane to the row's session (switching it to that agent) and starts reading the session's
// transcript, which then replaces the pane's conversation when it has messages.
void open_cli_transcript(shell::RootView& view, const vantorel_core::CliSessionListItem& entry);

// For each pane with a folder whose stored agent name (`pane_mode`) is "claude" or "codex": switches it to
// that agent and starts reading its stored session's transcript, which then becomes the pane's conversation.
void refill_cli_panes(shell::RootView& view, const std::vector<std::string>& pane_mode);

// Puts into the window what the reads finished: the newest list job's rows, and each transcript whose pane
// still names its session and has not changed its conversation meanwhile. True when something changed.
bool take_cli_session_reads(shell::RootView& view);

}  // namespace vantorel::engine
