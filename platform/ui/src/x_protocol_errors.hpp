#pragma once
// The X server's refusals of single requests, kept for the back end's loop (only standard headers here:
// the file that fills it in includes Xlib, whose macros clash with the layer's names).

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace platform::ui::sdl {

// What the X server refused since the last look (Xlib ends the process on the first such error by default).
struct ProtocolErrors {
    std::mutex mutex;
    std::vector<std::string> reports;  // one line per error, a repeat of the line before left out
    std::string last_report;
    std::vector<std::uint64_t> windows;  // the X ids of the windows watched
    // One of the watched windows is gone (the X server said so, or refused a request on it): it was
    // destroyed from outside the program, which can neither draw nor read input there any more.
    std::atomic<bool> window_destroyed{false};
    std::vector<std::uint64_t> destroyed;  // the X ids of those windows
    std::function<void()> wake;  // wakes the loop, which then looks; called with `mutex` not held

    // Forgets the windows and reports of an earlier back end (whose server may reuse the window ids);
    // `wake_loop` is this back end's wake-up.
    void reset(std::function<void()> wake_loop) {
        std::lock_guard lock(mutex);
        wake = std::move(wake_loop);
        reports.clear();
        last_report.clear();
        windows.clear();
        destroyed.clear();
        window_destroyed.store(false);
    }
    // With `mutex` held.
    void note_destroyed_locked(std::uint64_t window) {
        window_destroyed.store(true);
        if (std::find(destroyed.begin(), destroyed.end(), window) == destroyed.end()) destroyed.push_back(window);
    }
    std::vector<std::string> take_reports() {
        std::lock_guard lock(mutex);
        return std::exchange(reports, {});
    }
};

// The process's one record (never destroyed: Xlib may call its handler until the process ends).
ProtocolErrors& protocol_errors();
// Makes a refused request a report in protocol_errors() instead of the end of the process, and adds
// `window` to the watched ones. Does nothing for a window on another display system.
void watch_protocol_errors(SDL_Window* window);
// Whether `window` was destroyed from outside: SDL's own end of it would wait for the server's word that
// it was unmapped, which never comes.
bool destroyed_from_outside(SDL_Window* window);
// Takes `window` out of the watched ones, before the program destroys it itself.
void stop_watching_window(SDL_Window* window);
// Notes, from one of SDL's window-system events, that a watched window was destroyed (DestroyNotify).
void note_window_system_event(const SDL_SysWMmsg* message);

}  // namespace platform::ui::sdl
