#pragma once
// The two questions every composer view and listener asks of a pane: which kind of agent it runs, and
// whether that agent is working on a turn. A pane index beyond a per-pane list reads as "no entry".

#include <cstddef>
#include <string_view>

namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// A pane runs the built-in agent when it has no agent entry or its entry names the built-in agent.
bool is_builtin_pane(const shell::RootView& view, std::size_t pane);

// The name the composer shows for a pane's agent: "Claude", "Codex", or "Vantorel" for a built-in pane.
std::string_view pane_agent_label(const shell::RootView& view, std::size_t pane);

// A built-in pane is busy while its turn flag is set; a command-line pane while its session's turn is open
// or its stop still waits for the agent (a command-line pane without a session never is). The flags belong
// to other threads and are read once.
bool is_pane_busy(const shell::RootView& view, std::size_t pane);

}  // namespace vantorel::handlers
