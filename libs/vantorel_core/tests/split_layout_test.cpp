/*
 * Pins the pane layouts down as tables: the name each one goes by, how many panes it holds, which
 * grid cells they cover and which pane lies next to which. Slots count from 0, and the cell list
 * and the neighbour tables share that numbering, so reordering the panes of a layout changes both
 * expectations.
 */
#include "vantorel_core/state/split_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel_core {
namespace {

TEST(SplitLayout, NamesRoundTripExactly) {
    for (SplitLayout layout : kAllSplitLayouts)
        EXPECT_EQ(SplitLayout::from_name(layout.name()), layout);
    // The round trip alone would still pass if a name changed in both directions, so one spelling
    // is fixed here literally.
    EXPECT_EQ(SplitLayout::from_name("left_stack_right"), SplitLayout(SplitLayout::LeftStackRight));
    for (const char* bad : {"Single", " single", "single ", "left-right", "", "quad\n", "four"})
        EXPECT_EQ(SplitLayout::from_name(bad), std::nullopt) << bad;
}

TEST(SplitLayout, CellsAndPaneCounts) {
    EXPECT_EQ(
        std::vector<std::size_t>(
            {SplitLayout(SplitLayout::Single).pane_count(), SplitLayout(SplitLayout::LeftRight).pane_count(),
             SplitLayout(SplitLayout::TopBottom).pane_count(), SplitLayout(SplitLayout::Quad).pane_count(),
             SplitLayout(SplitLayout::LeftStackRight).pane_count(),
             SplitLayout(SplitLayout::ThreeColumn).pane_count()}),
        (std::vector<std::size_t>{1, 2, 2, 4, 3, 3}));
    // Each cell reads row, column, rows spanned, columns spanned: slots 0 and 1 are stacked in
    // column 0, and slot 2 fills column 1 over both rows.
    const auto cells = SplitLayout(SplitLayout::LeftStackRight).cells();
    EXPECT_EQ(std::vector<PaneCell>(cells.begin(), cells.end()),
              (std::vector<PaneCell>{{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 2, 1}}));
}

// Each layout's neighbours as a dump: one line per slot, "U D L R", "-" for none.
std::string neighbour_table(SplitLayout layout) {
    std::string out;
    for (std::size_t slot = 0; slot < layout.pane_count(); ++slot) {
        for (PaneDirection d :
             {PaneDirection::Up, PaneDirection::Down, PaneDirection::Left, PaneDirection::Right}) {
            std::optional<std::size_t> next = layout.neighbor(slot, d);
            out += next ? std::to_string(*next) : "-";
            // Right is the last direction of the inner loop, so it closes the line of its slot.
            out += d == PaneDirection::Right ? "\n" : " ";
        }
    }
    return out;
}

TEST(SplitLayout, NeighbourTables) {
    // Nothing wraps around at an edge. Where two panes touch one side the lower slot wins: in
    // LeftStackRight, Left from slot 2 gives 0, not 1.
    const std::pair<SplitLayout::Value, std::string> cases[] = {
        {SplitLayout::Single, "- - - -\n"},
        {SplitLayout::LeftRight, "- - - 1\n- - 0 -\n"},
        {SplitLayout::TopBottom, "- 1 - -\n0 - - -\n"},
        {SplitLayout::Quad, "- 2 - 1\n- 3 0 -\n0 - - 3\n1 - 2 -\n"},
        {SplitLayout::LeftStackRight, "- 1 - 2\n0 - - 2\n- - 0 -\n"},
        {SplitLayout::ThreeColumn, "- - - 1\n- - 0 2\n- - 1 -\n"},
    };
    for (const auto& [layout, expected] : cases)
        EXPECT_EQ(neighbour_table(layout), expected) << SplitLayout(layout).name();
}

TEST(SplitLayout, NeighbourOfAnUnknownSlotIsNone) {
    // Quad has slots 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(SplitLayout(SplitLayout::Quad).neighbor(4, PaneDirection::Up), std::nullopt);
    EXPECT_EQ(SplitLayout(SplitLayout::Single).neighbor(1, PaneDirection::Right), std::nullopt);
    EXPECT_EQ(SplitLayout(SplitLayout::ThreeColumn).neighbor(99, PaneDirection::Left), std::nullopt);
}

}  // namespace
}  // namespace vantorel_core
