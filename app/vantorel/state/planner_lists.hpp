#pragma once
// What the planner's tabs keep between frames: the store as the last frame drew it, copied again only when
// the store changed, and the scroll state of the virtual lists that build only the rows in view (a board or
// a todo list of a hundred thousand items draws in the time of a few dozen).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/list.hpp"
#include "vantorel_core/planner/workspace_store.hpp"

namespace vantorel::shell {

// One virtual list and the number of rows it was last given.
struct PlannerList {
    platform::ui::ListState state{0, platform::ui::ListAlignment::Top, 200.0f};
    std::size_t rows = 0;

    // Gives the list `count` rows: rows added or taken at the end, so the rows in view keep their place.
    void resize(std::size_t count) {
        if (count > rows) state.splice(rows, rows, count - rows);
        if (count < rows) state.splice(count, rows, 0);
        rows = count;
    }
};

// Today's month as the calendar tab shows it, for the store it was worked out from.
struct PlannerMonth {
    std::shared_ptr<const vantorel_core::WorkspaceStore> of;
    std::int32_t year = 0;
    std::uint32_t month = 0;
    std::vector<std::size_t> events;                // store indexes of the month's events, in list order
    std::array<std::uint32_t, 32> event_days{};     // events per day of the month
    std::array<std::uint32_t, 32> todo_days{};      // todos due per day of the month
};

struct PlannerLists {
    std::shared_ptr<const vantorel_core::WorkspaceStore> shown;
    std::vector<PlannerList> kanban_columns;
    PlannerList todos;
    // The todos in the order the tab lists them, for the store they were sorted from.
    std::shared_ptr<const std::vector<std::size_t>> todo_order;
    std::shared_ptr<const vantorel_core::WorkspaceStore> todo_order_of;
    bool todo_order_hides_done = false;
    PlannerList calendar;
    std::shared_ptr<const PlannerMonth> month;
};

}  // namespace vantorel::shell
