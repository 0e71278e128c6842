#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/app.hpp"
#include "shell/open_windows.hpp"
#include "handlers/follow_ups.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/protocol/program_version.hpp"
#include "vantorel_core/text/i18n.hpp"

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

void RootView::say_last_update_failure(const std::filesystem::path& note) {
    const std::optional<std::string> reason = updater::log_update_failure_note(note);
    if (!reason) return;
    // Said, the same update offered again is no surprise: the person knows why the version stayed.
    handlers::show_toast_text(*this, vantorel_core::i18n_lookup_with2(language, "update.failed_last_run", *reason,
                                                                      vantorel_core::program_version));
}

}  // namespace vantorel::shell
