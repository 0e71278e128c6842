#pragma once
// The split-layout chooser's action: the window's panes rearranged into another layout, and saved.

#include "state/root_view.hpp"
#include "vantorel_core/state/split_layout.hpp"

namespace vantorel::handlers {

// Makes `layout` current. When the active pane lies beyond the new layout, pane 0 becomes active and the
// conversation and composer draft on screen trade places with pane 0's stored ones. The first layout of more
// than one pane raises the pane-navigation hint unless it was acknowledged before. Saves the UI settings,
// also when the layout did not change.
void choose_split_layout(shell::RootView& view, vantorel_core::SplitLayout layout);

}  // namespace vantorel::handlers
