#pragma once
// What the composer toolbar's role buttons and the provider chips do.

#include <cstddef>

#include "state/pane_agent.hpp"
#include "vantorel_core/state/agent_role.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// A role button: a pane that runs a command-line agent goes back to the built-in agent first; then the
// role becomes the window's and the active pane's, and the settings are saved.
void on_mode_click(shell::RootView& view, vantorel_core::AgentRole role);

// A provider chip of `pane` for `kind` (Claude or Codex): the pane becomes active and switches to that
// agent, or back to the built-in agent when it already runs it. A missing agent leaves the pane as it is
// and records the install offer instead.
void on_provider_chip_click(shell::RootView& view, std::size_t pane, shell::PaneAgent kind);

}  // namespace vantorel::handlers
