/*
 * Maps agent roles to names and back through one table indexed by the role's numeric value, so the
 * table's order must match the enumerators.
 */
#include "vantorel_core/state/agent_role.hpp"

#include <array>

namespace vantorel_core {
namespace {

constexpr std::array<std::string_view, 3> kRoleNames = {"flow", "logic", "architect"};

}  // namespace

std::string_view agent_role_name(AgentRole role) {
    // The modulo keeps any value inside the table.
    return kRoleNames[static_cast<std::size_t>(role) % kRoleNames.size()];
}

std::optional<AgentRole> agent_role_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kRoleNames.size(); ++i) {
        if (kRoleNames[i] == name)
            return static_cast<AgentRole>(i);
    }
    return std::nullopt;
}

}  // namespace vantorel_core
