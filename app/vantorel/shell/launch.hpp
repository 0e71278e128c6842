#pragma once
// The launch step of the windowed application: the first window with its retries, the application-wide
// window actions, the application menu, the secondary windows of the last run and the listener for later
// starts.

#include <chrono>
#include <functional>
#include <optional>

#include "platform/ui/services.hpp"

namespace platform::ui {
class App;
}
namespace vantorel_core {
class InstanceGuard;
}

namespace vantorel::shell {

struct LaunchOptions {
    // The blocking pause between two attempts at the first window (the real sleep by default).
    std::function<void(std::chrono::milliseconds)> sleep;
};

inline constexpr int kFirstWindowAttempts = 4;
inline constexpr std::chrono::milliseconds kFirstWindowRetryPause{400};

// The application menu: "Vantorel" with "New Window", "Close Window", a separator and "Quit Vantorel".
// Opens a window for every registered secondary window that has a record; an id without one is unregistered.
// A window the platform refuses keeps its id and file, so the next start tries it again.
void restore_secondary_windows(platform::ui::App& app);

platform::ui::Menu application_menu();

// Runs once on the UI thread when the application has finished launching; owns the optional guard.
void launch_app(platform::ui::App& app, std::optional<vantorel_core::InstanceGuard> guard,
                LaunchOptions options = {});

// "vantorel::NewWindow": a new window on the running process's working directory, after the current update.
void handle_new_window_action(platform::ui::App& app);
// "vantorel::Quit" (the menu's Quit, and SIGTERM or SIGINT through the backend): every turn ends
// (`end_every_turn`), then the application quits; nothing new is saved.
void handle_quit_action(platform::ui::App& app);

}  // namespace vantorel::shell
