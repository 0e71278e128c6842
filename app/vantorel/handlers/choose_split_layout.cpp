#include "handlers/choose_split_layout.hpp"

namespace vantorel::handlers {

void choose_split_layout(shell::RootView& view, vantorel_core::SplitLayout layout) {
    // A layout without room for the active pane makes pane 0 active. The pane switch runs first, while the
    // active pane still counts as a pane: the conversation and draft on screen go into the old pane's slots
    // and pane 0's come back, as any pane switch does.
    if (view.active_pane >= layout.pane_count()) {
        view.switch_pane_remote(0);
        view.suggestions.clear();  // the follow-ups belonged to the other pane's last answer
    }
    view.set_split_layout(layout);
    view.ensure_pane_slots();
    if (layout.pane_count() > 1 && !view.pane_nav_hint_shown && !view.pane_hint_visible) {
        view.pane_hint_visible = true;
    }
    view.save_ui_settings();
}

}  // namespace vantorel::handlers
