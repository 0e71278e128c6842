#pragma once
// Emptying a pane's conversation with the built-in agent.

#include <cstddef>
#include <memory>
#include <vector>

#include "agent/turn/jobs.hpp"

namespace vantorel::handlers {

// Removes every message of the pane's agent history under its lock. The list itself stays, so a worker
// that still holds it goes on writing to the same list. Nothing for a pane beyond the list.
void release_pane_slot(const std::vector<std::shared_ptr<agent::PaneHistory>>& histories, std::size_t pane);

}  // namespace vantorel::handlers
