// Only SDL's headers here: SDL_syswm.h brings in Xlib, whose macros (Status, None) clash with the layer's names.
#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace platform::ui::sdl {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Called on the thread whose call found the connection broken (the UI thread: only it uses SDL's
// connection). It says why, as Xlib's own handler would, and leaves the rest to the exit handler below.
int on_connection_error(Display*) {
    std::fputs("the connection to the X server broke\n", stderr);
    return 0;
}

// Called where Xlib would end the process: the connection is marked broken, and every later call on it
// returns at once, so returning lets the program go on to its saving quit.
void on_connection_lost(Display*, void* lost) { static_cast<std::atomic<bool>*>(lost)->store(true); }
#endif

}  // namespace

void watch_display_connection(SDL_Window* window, std::atomic<bool>& lost) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XSetIOErrorExitHandler(info.info.x11.display, on_connection_lost, &lost);
    XSetIOErrorHandler(on_connection_error);
#else
    (void)window;
    (void)lost;
#endif
}

std::optional<std::uint64_t> native_window_id(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) {
        return std::nullopt;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) {
        return static_cast<std::uint64_t>(info.info.x11.window);
    }
#endif
    return std::nullopt;
}

}  // namespace platform::ui::sdl
