/*
 * Builds the starting three-column board and moves cards on it, either to a chosen place or to the
 * end of a column some steps away. Both moves check the columns and the source position before
 * they touch a card, so a refused request leaves the board as it was. A moved card keeps its id.
 */
#include "vantorel_core/planner/kanban.hpp"

#include <algorithm>

namespace vantorel_core {

KanbanBoard KanbanBoard::make_default() {
    KanbanBoard board;
    board.columns = {{"할 일", {}}, {"진행 중", {}}, {"완료", {}}};
    board.next_id = 1;
    return board;
}

void KanbanBoard::move_card(std::size_t from_column, std::size_t from_position, std::size_t to_column,
                            std::size_t to_position) {
    if (from_column >= columns.size() || to_column >= columns.size()) return;
    auto& source = columns[from_column].cards;
    if (from_position >= source.size()) return;
    KanbanCard card = std::move(source[from_position]);
    source.erase(source.begin() + static_cast<std::ptrdiff_t>(from_position));
    std::size_t insert_at = to_position;
    // to_position counts places before the card is taken out. With [A, B, C], moving 0 to 2 erases
    // A, so the slot becomes 1 and the result is [B, A, C].
    if (from_column == to_column && from_position < to_position) --insert_at;
    auto& target = columns[to_column].cards;
    insert_at = std::min(insert_at, target.size());
    target.insert(target.begin() + static_cast<std::ptrdiff_t>(insert_at), std::move(card));
}

void KanbanBoard::shift_card(std::size_t column, std::size_t position, std::int32_t step) {
    // Signed, so that column 0 with step -1 gives -1 and is refused below instead of wrapping.
    const std::int64_t target = static_cast<std::int64_t>(column) + step;
    if (target < 0 || column >= columns.size() || static_cast<std::size_t>(target) == column ||
        static_cast<std::size_t>(target) >= columns.size() || position >= columns[column].cards.size())
        return;
    auto& source = columns[column].cards;
    KanbanCard card = std::move(source[position]);
    source.erase(source.begin() + static_cast<std::ptrdiff_t>(position));
    columns[static_cast<std::size_t>(target)].cards.push_back(std::move(card));
}

}  // namespace vantorel_core
