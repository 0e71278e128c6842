// Enter in the command palette: the entry's own part runs in the window state, and the window adds what
// needs it: the new session (as the pane's button starts it), saves around a forked session, and the
// project folder opened on the desktop.

#include <algorithm>

#include "handlers/open_with_shell.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/services.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/state/palette.hpp"

namespace vantorel::shell {

void RootView::run_palette_item(platform::ui::Context<RootView>& cx) {
    const std::vector<std::size_t> rows = palette_matches();
    if (!rows.empty()) {
        const std::size_t selected = rows[std::min(palette_selection, rows.size() - 1)];
        // The conversation left behind is saved before the fork empties it.
        if (selected == vantorel_core::kPaletteForkSession) save_state();
    }
    switch (run_palette_selection()) {
        case vantorel_core::kPaletteForkSession:
            save_state();
            break;
        case vantorel_core::kPaletteOpenProject:
            handlers::open_with_shell_from_window(project_root, cx);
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
