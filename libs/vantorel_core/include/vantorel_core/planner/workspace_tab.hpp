#pragma once
// The tabs of the workspace planner, the names they are saved under and the order they are shown in.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vantorel_core {

enum class WorkspaceTab : std::uint8_t { Todo = 0, Kanban = 1, Calendar = 2, Dashboard = 3 };

// A tab that is added back goes to its place in this order, whatever order the user left the others in.
inline constexpr std::array<WorkspaceTab, 4> kWorkspaceTabDisplayOrder = {
    WorkspaceTab::Calendar, WorkspaceTab::Todo, WorkspaceTab::Kanban, WorkspaceTab::Dashboard};

// "todo", "kanban", "calendar", "dashboard".
std::string_view workspace_tab_name(WorkspaceTab tab);
// Exact, case-sensitive names; none for any other text.
std::optional<WorkspaceTab> workspace_tab_from_name(std::string_view name);
// The tab's position in kWorkspaceTabDisplayOrder.
std::size_t workspace_tab_display_rank(WorkspaceTab tab);

}  // namespace vantorel_core
