#pragma once
// What the planner views' tests share: the store behind a shown view, colour comparison, and the kanban
// board's card ids and titles.

#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/element.hpp"
#include "platform/ui/geometry.hpp"
#include "state/root_view.hpp"
#include "state/today_local.hpp"
#include "vantorel_core/planner/kanban.hpp"
#include "widget_test_support.hpp"

namespace vantorel::testing {

inline vantorel_core::WorkspaceStore store_of(const shell::RootView& view) {
    std::lock_guard lock(view.workspace->mutex);
    return view.workspace->store;
}

// Changes the store as a reload of workspace.json would: under its lock, without drawing a frame.
inline void edit_store(const shell::RootView& view, const std::function<void(vantorel_core::WorkspaceStore&)>& edit) {
    std::lock_guard lock(view.workspace->mutex);
    edit(view.workspace->store);
}

// The id of the kanban control `name` on the card at `index` in `column`, as the board numbers them.
inline platform::ui::ElementId card_id(const char* name, std::size_t column, std::size_t index) {
    return platform::ui::ElementId(name, column * 1000 + index);
}

// The cards' titles, column by column.
inline std::vector<std::vector<std::string>> titles(const vantorel_core::KanbanBoard& board) {
    std::vector<std::vector<std::string>> out;
    for (const auto& column : board.columns) {
        out.emplace_back();
        for (const auto& card : column.cards) out.back().push_back(card.title);
    }
    return out;
}

}  // namespace vantorel::testing
