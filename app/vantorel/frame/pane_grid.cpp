/*
 * Maps the window's split layout to nested flex boxes. Each case asks the agent-pane renderer for
 * the slots it shows and places them in outer rows or columns, with inner boxes where a layout
 * needs a second level.
 */
#include "frame/pane_grid.hpp"

#include <cstddef>

#include "panes/agent_pane.hpp"
#include "state/root_view.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;
using vantorel_core::SplitLayout;

namespace {

ui::Div outer_row() {
    return ui::div().flex().flex_row().w_full().h_full().gap(ui::px(1));
}
ui::Div outer_column() {
    return ui::div().flex().flex_col().w_full().h_full().gap(ui::px(1));
}
// The zero minimums let a nested box shrink below its content's size, so a wide or tall pane
// cannot push its neighbour out of its share.
ui::Div inner(ui::Div container) {
    return std::move(container).flex_1().min_w(ui::px(0)).min_h(ui::px(0)).gap(ui::px(1));
}

}  // namespace

// Slots count from 0 in placing order: Quad puts 0 and 1 above 2 and 3, while LeftStackRight
// stacks 0 over 1 and gives 2 the right half.
ui::Div render_pane_grid(shell::RootView& view, handlers::RootContext& cx, ui::Window& window) {
    auto pane = [&](std::size_t slot) { return panes::render_agent_pane(view, cx, slot, window); };
    switch (view.split_layout.value()) {
        case SplitLayout::Single:
            break;
        case SplitLayout::LeftRight:
            return outer_row().child(pane(0)).child(pane(1));
        case SplitLayout::TopBottom:
            return outer_column().child(pane(0)).child(pane(1));
        case SplitLayout::Quad: {
            ui::Div top = inner(ui::div().flex().flex_row()).child(pane(0)).child(pane(1));
            ui::Div bottom = inner(ui::div().flex().flex_row()).child(pane(2)).child(pane(3));
            return outer_column().child(std::move(top)).child(std::move(bottom));
        }
        case SplitLayout::LeftStackRight: {
            ui::Div stack = inner(ui::div().flex().flex_col()).child(pane(0)).child(pane(1));
            // The tall pane sits in a column of its own as well: the two halves then share the width
            // equally, the pane's own border not counted against its half.
            ui::Div right = inner(ui::div().flex().flex_col()).child(pane(2));
            return outer_row().child(std::move(stack)).child(std::move(right));
        }
        case SplitLayout::ThreeColumn:
            return outer_row().child(pane(0)).child(pane(1)).child(pane(2));
    }
    // Single ends here, as would a value no case names, so the grid shows at least slot 0.
    return pane(0);
}

}  // namespace vantorel::frame
