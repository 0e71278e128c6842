#pragma once
// The workspace's kanban tab: the board's columns side by side, each a drop target for dragged cards, and
// one card element per card with its label dot, title, arrows, delete button and drag source.

#include <cstddef>

#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"
#include "vantorel_core/planner/kanban.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::planner {

// The board: the store's columns copied once, the lock released before anything is built.
platform::ui::Div render_kanban_board(shell::RootView& view, platform::ui::Context<shell::RootView>& cx);

// Column `column` of `column_count`: the header "title (cards)", its cards, and a drop that appends the
// dragged card at the column's end.
platform::ui::Div kanban_column(std::size_t column, const vantorel_core::KanbanColumn& content,
                                std::size_t column_count, platform::ui::Context<shell::RootView>& cx);

// Card `index` of column `column`; a card dropped on it lands just before it.
platform::ui::Div kanban_card(std::size_t column, std::size_t index, const vantorel_core::KanbanCard& card,
                              std::size_t column_count, platform::ui::Context<shell::RootView>& cx);

}  // namespace vantorel::planner
