// Closing a main window, and the saving quit shared by the last window's close and Ctrl+Q.

#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

#include "agent/tools/shell_tool.hpp"
#include "handlers/editor_close.hpp"
#include "platform/ui/app.hpp"
#include "shell/open_windows.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/store/window_store.hpp"

namespace vantorel::shell {

namespace {

// How long the quit waits for the shell commands it stopped: each is asked to end and killed after a
// short grace, so this bound is only reached by a process the system cannot end.
constexpr std::chrono::seconds kCommandEndWait{3};

}  // namespace

void RootView::stop_every_turn() {
    for (auto& flag : pane_cancel)
        if (flag) flag->store(true);
    for (DetachedTurn& turn : detached_turns)
        if (turn.cancel) turn.cancel->store(true);
    for (auto& session : pane_cli) {
        if (session) session->stop();
        session.reset();
    }
}

void end_every_turn(platform::ui::App& app, RootView* running) {
    for (const platform::ui::Entity<RootView>& other : open_root_views(app, running))
        other.update([](RootView& view, platform::ui::Context<RootView>&) { view.stop_every_turn(); });
    if (running != nullptr) running->stop_every_turn();
    // Every shell command still running, of this window or another, ends before the program does: left
    // alone, its process group would go on changing the project after the program is gone.
    agent::end_shell_commands(kCommandEndWait);
}

void RootView::close_window(platform::ui::Window& window, platform::ui::Context<RootView>& cx) {
    // The last window's close is the application's quit, which asks about every window.
    if (window.app().window_count() <= 1) {
        quit_every_window(*this, cx, QuitFrom::Window);
        return;
    }
    // An edited file keeps the window open until the close is asked for again.
    if (!handlers::may_drop_open_file(*this, handlers::kQuitAction))
        return;
    // Another window stays: nothing is saved; a secondary window is forgotten so it is not reopened.
    if (auto id = std::exchange(window_id, std::nullopt)) vantorel_core::unregister_window(*id);
    stop_every_turn();
    window.close();
}

void RootView::quit_saving(platform::ui::App& app) {
    // Quitting closes every window: each saves, not only this one.
    for (const platform::ui::Entity<RootView>& other : open_root_views(app, this))
        other.update([](RootView& view, platform::ui::Context<RootView>&) { view.end_for_quit(); });
    end_for_quit();
    end_every_turn(app, this);
    // The application's quit waits, bounded, for the snapshots just handed to the background writer.
    app.quit();
}

void RootView::end_for_quit() {
    // The drafts are kept with the window's state, so the next start shows them again.
    save_state();
    save_ui_settings();
    // A staged update the user did not restart into is not needed any more: the next start downloads a
    // fresh one. Only the staging folder the installer made is removed.
    if (const std::optional<updater::PendingInstall> staged = downloaded_update->load()) {
        const std::filesystem::path folder = staged->installer.parent_path();
        if (folder.filename().string().starts_with("vantorel-update-")) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        downloaded_update->store(std::nullopt);
    }
}

}  // namespace vantorel::shell
