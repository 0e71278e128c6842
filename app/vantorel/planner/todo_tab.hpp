#pragma once
// The workspace's todo tab: a progress line with two housekeeping buttons above the todos, open and urgent
// ones first, and one row per todo with its check box, label dot, priority, text, due date and delete button.

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"
#include "listeners/listener_frame.hpp"
#include "vantorel_core/planner/calendar.hpp"
#include "vantorel_core/planner/workspace_store.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::planner {

// Indexes into `todos`: open before done, then P1, P2, P3 before no priority, the stored order on ties; done
// todos left out when `hide_done`.
std::vector<std::size_t> todo_display_order(const std::vector<vantorel_core::TodoItem>& todos, bool hide_done);

// An open todo whose due date reads and lies before `today`.
bool is_overdue(const vantorel_core::TodoItem& todo, vantorel_core::Date today);

// The body: a virtual list of the header row and the todos (`shown_planner_store`), only the rows in view built.
platform::ui::Div render_todo_tab(shell::RootView& view, platform::ui::Context<shell::RootView>& cx);

// The row of the todo at `index` of the frame's copy; its controls act on the store's todo at that index
// while it still has the same text. The text shows as `shown_item_title` gives it.
platform::ui::Div todo_row(std::string_view untitled, std::size_t index,
                           const std::vector<vantorel_core::TodoItem>& todos, vantorel_core::Date today,
                           const handlers::RootHandle& root);

}  // namespace vantorel::planner
