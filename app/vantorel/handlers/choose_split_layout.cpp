#include "handlers/choose_split_layout.hpp"

namespace vantorel::handlers {

void choose_split_layout(shell::RootView& view, vantorel_core::SplitLayout layout) {
    // A layout without room for the active pane makes pane 0 active. The pane switch runs first, while the
    // active pane still counts as a pane: the conversation and draft on screen go into the old pane's slots
    // and pane 0's come back, and the project tree, project root and change list become pane 0's, as any
    // pane switch from the window does.
    if (view.active_pane >= layout.pane_count()) view.switch_pane(0);
    view.set_split_layout(layout);
    view.ensure_pane_slots();
    if (layout.pane_count() > 1 && !view.pane_nav_hint_shown && !view.pane_hint_visible) {
        view.pane_hint_visible = true;
    }
    view.save_ui_settings();
}

}  // namespace vantorel::handlers
