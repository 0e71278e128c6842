#pragma once
// Moving one pane of a window to another agent: the built-in agent, or a fresh Claude or Codex session
// that resumes the conversation the pane last had with that agent.

#include <cstddef>
#include <string>
#include <vector>

#include "state/pane_agent.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::engine {

// The slash commands a new session of the agent offers until it reports its own.
std::vector<std::string> default_slash_commands(shell::PaneAgent agent);

// Stops what ran in the pane in its own session (`leave_turn_session`) and resets its per-turn state; for
// a command-line agent starts a new session (an install offer when the agent is missing, a notice when it
// fails to start; in both cases the pane keeps its kind and session).
void switch_pane_agent(shell::RootView& view, std::size_t pane, shell::PaneAgent agent);

}  // namespace vantorel::engine
