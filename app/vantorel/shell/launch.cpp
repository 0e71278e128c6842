/*
 * Brings the windowed application up and answers its application-wide actions. launch_app first
 * needs one open window; only then does it register the action handlers, set the menu, reopen the
 * secondary windows and hand the instance guard to the listener. If the first window never opens,
 * it quits with none of that done. Failures to open a window travel as Result values, which the
 * retry loop tests and logs.
 */
#include "shell/launch.hpp"

#include <string>
#include <thread>
#include <utility>

#include "platform/ui/app.hpp"
#include "platform/ui/menu.hpp"
#include "shell/open_windows.hpp"
#include "shell/state_writer.hpp"
#include "shell/window_opening.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/protocol/single_instance.hpp"
#include "vantorel_core/store/window_store.hpp"

namespace vantorel::shell {

namespace {

constexpr const char* log_target = "vantorel";

// An error's message followed by its causes, outermost first.
std::string error_chain(const vantorel_core::Error& error) {
    std::string out = error.message;
    // Message "open failed" with causes "no display" and "timeout" gives "open failed: no display:
    // timeout"; without causes the message stands alone.
    for (const auto& cause : error.causes) out += ": " + cause;
    return out;
}

// The ids as a bracketed list of quoted texts: ["w1", "w2"].
std::string id_list(const std::vector<std::string>& ids) {
    std::string out = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The separator goes before every id but the first, so an empty list gives "[]".
        if (i > 0) out += ", ";
        out += quoted_text_form(ids[i]);
    }
    return out + "]";
}

vantorel_core::Result<platform::ui::WindowHandle> open_first_window(platform::ui::App& app) {
    return app.open_window(main_window_options(app), [](platform::ui::Window& window, platform::ui::App& a) {
        return a.view(RootView::create(window));
    });
}

}  // namespace

void restore_secondary_windows(platform::ui::App& app) {
    // A local copy of the index, so unregistering an id inside the loop does not disturb the
    // iteration.
    const std::vector<std::string> ids = vantorel_core::load_window_index();
    vantorel_core::log::info(log_target, "보조 창 복원 대상 {}개: {}", ids.size(), id_list(ids));
    for (const auto& id : ids) {
        auto state = vantorel_core::load_window_state(id);
        if (!state) {
            vantorel_core::unregister_window(id);
            continue;
        }
        vantorel_core::log::info(log_target, "보조 창 복원: {} (패널 {}개)", id, state->pane_roots.size());
        // A window the platform refuses keeps its id and file, so the next start tries it again.
        [[maybe_unused]] auto opened = app.open_window(
            main_window_options(app), [&](platform::ui::Window& window, platform::ui::App& a) {
                // The builder borrows id and state by reference, and state lasts for one iteration
                // only, so it has to run before that iteration ends.
                return a.view(restore_window_view(window, id, *state));
            });
    }
}

platform::ui::Menu application_menu() {
    return {"Vantorel",
            {{"New Window", std::string(platform::ui::actions::new_window)},
             {"Close Window", std::string(platform::ui::actions::close_window)},
             platform::ui::MenuItem::divider(),
             {"Quit Vantorel", std::string(platform::ui::actions::quit)}}};
}

void launch_app(platform::ui::App& app, std::optional<vantorel_core::InstanceGuard> guard, LaunchOptions options) {
    // Calling an empty std::function throws, so the default is filled in before the retry loop can
    // use it.
    if (!options.sleep) options.sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };

    // Every end of the process waits, bounded, for the conversation snapshots already handed to the writer:
    // the saving quits (Ctrl+Q, the last window's close) have just taken one.
    app.on_quit([](platform::ui::App&) { wait_for_pending_saves(); });

    auto opened = open_first_window(app);
    // The open above is attempt 1, so a limit of 4 allows three retries with three pauses of 400
    // ms, at most 1.2 s of blocking sleep on the UI thread.
    for (int attempt = 1; !opened && attempt < kFirstWindowAttempts; ++attempt) {
        vantorel_core::log::error(log_target, "윈도우 오픈 실패(시도 {}/{}), 재시도: Some({})", attempt,
                                  kFirstWindowAttempts, error_chain(opened.error()));
        options.sleep(kFirstWindowRetryPause);
        opened = open_first_window(app);
    }
    if (!opened) {
        vantorel_core::log::error(log_target, "윈도우 오픈 최종 실패 — 종료: {}", error_chain(opened.error()));
        app.quit();
        guard.reset();  // deletes the lock file
        return;
    }

    app.services().activate_application();
    app.on_action(std::string(platform::ui::actions::new_window), handle_new_window_action);
    app.on_action(std::string(platform::ui::actions::quit), handle_quit_action);
    app.services().set_menus({application_menu()});

    restore_secondary_windows(app);

    // Ownership of the guard moves to the listener; without a guard no listener is started.
    if (guard) new_window_listener(app, std::move(*guard));
}

void handle_new_window_action(platform::ui::App& app) {
    app.defer([&app] { open_requested_window(app, std::nullopt); });
}

void handle_quit_action(platform::ui::App& app) {
    // Turns end before the quit is requested; nullptr says that no view's update is running here.
    end_every_turn(app, nullptr);
    app.quit();
}

}  // namespace vantorel::shell
