/*
 * Describes each pane layout as rectangles on a grid of two rows and two or three columns, and
 * finds which pane lies beside another. A layout's value is its index in one constant table, from
 * which its name, its cells and the neighbor search are all read.
 */
#include "vantorel_core/state/split_layout.hpp"

namespace vantorel_core {
namespace {

struct LayoutTable {
    std::string_view name;
    std::array<PaneCell, 4> cells;
    std::size_t pane_count;
    std::uint8_t grid_columns;
};

// The order of rows must follow SplitLayout::Value, since from_name casts an index to it and
// table_of indexes by it. Each cell gives row, column, row span, column span.
constexpr std::array<LayoutTable, 6> kLayouts = {{
    {"single", {{{0, 0, 2, 2}}}, 1, 2},
    {"left_right", {{{0, 0, 2, 1}, {0, 1, 2, 1}}}, 2, 2},
    {"top_bottom", {{{0, 0, 1, 2}, {1, 0, 1, 2}}}, 2, 2},
    {"quad", {{{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}}}, 4, 2},
    {"left_stack_right", {{{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 2, 1}}}, 3, 2},
    {"three_column", {{{0, 0, 2, 1}, {0, 1, 2, 1}, {0, 2, 2, 1}}}, 3, 3},
}};
constexpr int kGridRows = 2;

const LayoutTable& table_of(SplitLayout layout) {
    return kLayouts[layout.value()];
}

bool contains(const PaneCell& cell, int row, int column) {
    return row >= cell.row && row < cell.row + cell.row_span && column >= cell.column &&
           column < cell.column + cell.column_span;
}

}  // namespace

std::optional<SplitLayout> SplitLayout::from_name(std::string_view name) {
    for (std::size_t i = 0; i < kLayouts.size(); ++i)
        if (kLayouts[i].name == name)
            return SplitLayout(static_cast<Value>(i));
    return std::nullopt;
}

std::string_view SplitLayout::name() const {
    return table_of(*this).name;
}

std::span<const PaneCell> SplitLayout::cells() const {
    const LayoutTable& table = table_of(*this);
    // The array has room for four cells, so the span stops at pane_count to hide the unused zero
    // ones.
    return std::span<const PaneCell>(table.cells.data(), table.pane_count);
}

std::optional<std::size_t> SplitLayout::neighbor(std::size_t slot, PaneDirection direction) const {
    const std::span<const PaneCell> all = cells();
    if (slot >= all.size())
        return std::nullopt;
    const PaneCell& cell = all[slot];
    // The probe starts from the cell's top-left square, so moving left from a tall right pane always
    // reaches the upper of two stacked panes.
    int row = cell.row;
    int column = cell.column;
    // Down and Right step by the span to land just outside the cell. In "left_right", Right from
    // slot 0 probes row 0, column 1 and finds slot 1; Down probes row 2, off the grid, so there is
    // no neighbor.
    switch (direction) {
        case PaneDirection::Up:
            row -= 1;
            break;
        case PaneDirection::Down:
            row += cell.row_span;
            break;
        case PaneDirection::Left:
            column -= 1;
            break;
        case PaneDirection::Right:
            column += cell.column_span;
            break;
    }
    if (row < 0 || row >= kGridRows || column < 0 || column >= table_of(*this).grid_columns)
        return std::nullopt;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!contains(all[i], row, column))
            continue;
        if (i == slot)
            return std::nullopt;
        return i;
    }
    return std::nullopt;
}

}  // namespace vantorel_core
