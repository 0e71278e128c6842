#include <utility>

#include "platform/ui/app.hpp"
#include "shell/open_windows.hpp"
#include "state/root_view.hpp"

namespace vantorel::shell {

void RootView::write_swap_script(platform::ui::Context<RootView>& cx, updater::HandOffEnvironment environment) {
    // The restart is a way out like the quit: an unsaved document in any window is asked about first, and
    // the button pressed again within the prompt's time goes ahead.
    if (downloaded_update->load() && !may_quit_every_window(*this, cx.app())) {
        cx.notify();
        return;
    }
    updater::HandOffSteps steps;
    steps.save_state = [this] { save_state(); };
    steps.stop_agents = [this, &cx] { end_every_turn(cx.app(), this); };
    // The restart into the new version quits as every quit does: every window saved with its drafts.
    steps.quit = [this, &cx] {
        // The staged update now belongs to the swap script, which removes it when done.
        downloaded_update->store(std::nullopt);
        quit_saving(cx.app());
    };
    steps.set_update_message = [this](updater::UpdateStatus status) { download_status->store(std::move(status)); };
    steps.redraw = [&cx] { cx.notify(); };
    updater::write_swap_script(downloaded_update->load(), steps, std::move(environment));
}

}  // namespace vantorel::shell
