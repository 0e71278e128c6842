#pragma once
// The workspace's kanban tab: the board's columns side by side, each a drop target for dragged cards, and
// a card element for each card in view with its label dot, title, arrows, delete button and drag source.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/list.hpp"
#include "vantorel_core/planner/workspace_store.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::planner {

// What every card of a frame shares: the "(untitled)" placeholder in the window's language.
struct CardText {
    std::string untitled;
};

// The number a card's controls carry in their element ids: the column and the card's place in it.
inline std::uint64_t kanban_card_number(std::size_t column, std::size_t index) {
    return (static_cast<std::uint64_t>(column) << 32) | static_cast<std::uint64_t>(index);
}

// The board: the store as the frame shows it (`shown_planner_store`), one column beside the other.
platform::ui::Div render_kanban_board(shell::RootView& view, platform::ui::Context<shell::RootView>& cx);

// Column `column` of the store: the header "title (cards)" above a virtual list of its cards (`cards`, only
// those in view built), and a drop that appends the dragged card at the column's end.
platform::ui::Div kanban_column(std::size_t column, std::shared_ptr<const vantorel_core::WorkspaceStore> store,
                                const std::string& title, const platform::ui::ListState& cards,
                                const CardText& card_text, const handlers::RootHandle& root);

// Card `index` of column `column`; a card dropped on it lands just before it.
platform::ui::Div kanban_card(std::size_t column, std::size_t index, const vantorel_core::KanbanCard& card,
                              std::size_t column_count, const CardText& card_text,
                              const handlers::RootHandle& root);

}  // namespace vantorel::planner
