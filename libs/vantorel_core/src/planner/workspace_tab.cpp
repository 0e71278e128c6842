/*
 * Converts workspace tabs to and from their stable names and finds a tab's place in the display
 * order.
 */
#include "vantorel_core/planner/workspace_tab.hpp"

#include <algorithm>

namespace vantorel_core {
namespace {

// Indexed by the enumerator's value in both directions, so the order here must follow
// WorkspaceTab.
constexpr std::array<std::string_view, 4> kTabNames = {"todo", "kanban", "calendar", "dashboard"};

}  // namespace

std::string_view workspace_tab_name(WorkspaceTab tab) {
    // The remainder keeps an out-of-range value inside the table: 5 gives entry 1.
    return kTabNames[static_cast<std::size_t>(tab) % kTabNames.size()];
}

std::optional<WorkspaceTab> workspace_tab_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kTabNames.size(); ++i) {
        if (kTabNames[i] == name)
            return static_cast<WorkspaceTab>(i);
    }
    return std::nullopt;
}

std::size_t workspace_tab_display_rank(WorkspaceTab tab) {
    // A tab missing from the display order ranks after all listed ones, as find then returns the
    // end.
    return static_cast<std::size_t>(
        std::find(kWorkspaceTabDisplayOrder.begin(), kWorkspaceTabDisplayOrder.end(), tab) -
        kWorkspaceTabDisplayOrder.begin());
}

}  // namespace vantorel_core
