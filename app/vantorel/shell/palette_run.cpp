// Enter in the command palette: the entry's own part runs in the window state, and the window adds what
// needs it: the new session (as the pane's button starts it), the fork (as "/fork" makes it), and the
// folder chooser of "Open project".

#include "engine/session_fork.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/services.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/state/palette.hpp"

namespace vantorel::shell {

void RootView::run_palette_item(platform::ui::Context<RootView>& cx) {
    switch (run_palette_selection()) {
        case vantorel_core::kPaletteForkSession:
            engine::fork_session(*this);
            break;
        case vantorel_core::kPaletteOpenProject:
            // As the sidebar's "Open project": the chooser, whose folder the active pane opens.
            pick_folder(active_pane, cx);
            break;
        case vantorel_core::kPaletteNewSession:
            start_new_session(cx.app().clock().now());
            break;
        default:
            break;
    }
    cx.notify();
}

}  // namespace vantorel::shell
