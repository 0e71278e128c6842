#pragma once
// The model role a window or pane asks the built-in agent for, with the names it is saved under.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantorel_core {

// Flow is the default model; Logic and Architect the stronger one with more reasoning effort.
enum class AgentRole : std::uint8_t { Flow = 0, Logic = 1, Architect = 2 };

// "flow", "logic", "architect".
std::string_view agent_role_name(AgentRole role);
// Exact, case-sensitive names; none for any other text.
std::optional<AgentRole> agent_role_from_name(std::string_view name);

}  // namespace vantorel_core
