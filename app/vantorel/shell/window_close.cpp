// Closing a main window, and the saving quit shared by the last window's close and Ctrl+Q.

#include "handlers/editor_close.hpp"
#include "platform/ui/app.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/store/window_store.hpp"

namespace vantorel::shell {

void RootView::close_window(platform::ui::Window& window, platform::ui::Context<RootView>&) {
    // An edited file keeps the window open until the close is asked for again.
    if (!handlers::may_drop_open_file(*this, handlers::kQuitAction)) return;
    platform::ui::App& app = window.app();
    if (app.window_count() > 1) {
        // Another window stays: nothing is saved; a secondary window is forgotten so it is not reopened.
        if (auto id = std::exchange(window_id, std::nullopt)) vantorel_core::unregister_window(*id);
        window.close();
        return;
    }
    quit_saving(app);
}

void RootView::quit_saving(platform::ui::App& app) {
    save_state();
    for (auto& flag : pane_cancel)
        if (flag) flag->store(true);
    for (auto& session : pane_cli) {
        if (session) session->stop();
        session.reset();
    }
    // The application's quit waits, bounded, for the snapshot just handed to the background writer.
    app.quit();
}

}  // namespace vantorel::shell
