#pragma once
// The planner's kanban board: columns of cards, addressed by (column index, position in the column).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel_core {

struct KanbanCard {
    std::uint64_t id = 0;
    std::string title;
    std::optional<std::uint8_t> label;

    bool operator==(const KanbanCard&) const = default;
};

struct KanbanColumn {
    std::string title;
    std::vector<KanbanCard> cards;

    bool operator==(const KanbanColumn&) const = default;
};

struct KanbanBoard {
    std::vector<KanbanColumn> columns;
    std::uint64_t next_id = 1;

    bool operator==(const KanbanBoard&) const = default;

    // Three empty columns "할 일", "진행 중", "완료" and next_id 1.
    static KanbanBoard make_default();

    // Moves a card; `to_position` names a place in the target list as it was before the card was taken out.
    // Out-of-range sources or targets change nothing.
    void move_card(std::size_t from_column, std::size_t from_position, std::size_t to_column, std::size_t to_position);
    // Moves a card to the end of the column `step` places to the left or right, when that column exists.
    void shift_card(std::size_t column, std::size_t position, std::int32_t step);
};

}  // namespace vantorel_core
