// Only SDL's headers here: SDL_syswm.h brings in Xlib, whose macros (Status, None) clash with the layer's names.
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "x_protocol_errors.hpp"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#endif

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


// Called by Xlib for each request the server refused, on the thread that made it. Xlib's own handler
// prints the error and ends the process; a refused request is the failure of that request only, so it is
// noted for the loop to report. No X call is made here.
int on_protocol_error(Display* display, XErrorEvent* error) {
    ProtocolErrors* errors = &protocol_errors();
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    char line[320];
    std::snprintf(line, sizeof line, "the X server refused a request: %s (request %d.%d, resource 0x%lx)", text,
                  static_cast<int>(error->request_code), static_cast<int>(error->minor_code), error->resourceid);
    std::function<void()> wake;
    {
        std::lock_guard lock(errors->mutex);
        if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
            std::find(errors->windows.begin(), errors->windows.end(), error->resourceid) != errors->windows.end())
            errors->note_destroyed_locked(error->resourceid);
        if (errors->last_report != line) {
            errors->last_report = line;
            errors->reports.emplace_back(line);
            wake = errors->wake;
        }
    }
    // The error may have come while the loop waits for events, and it is no event itself.
    if (wake) wake();
    return 0;
}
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

bool display_connection_closed(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    const int socket = ConnectionNumber(info.info.x11.display);
    pollfd watched{socket, POLLIN | POLLRDHUP, 0};
    if (::poll(&watched, 1, 0) < 0) return false;
    if ((watched.revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) != 0) return true;
    if ((watched.revents & POLLIN) == 0) return false;
    // Readable: either the server's next events, or the end of the stream.
    char next = 0;
    const ssize_t got = ::recv(socket, &next, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
#else
    (void)window;
    return false;
#endif
}

ProtocolErrors& protocol_errors() {
    static ProtocolErrors* errors = new ProtocolErrors;
    return *errors;
}

void watch_protocol_errors(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    {
        ProtocolErrors& errors = protocol_errors();
        std::lock_guard lock(errors.mutex);
        errors.windows.push_back(static_cast<std::uint64_t>(info.info.x11.window));
    }
    XSetErrorHandler(on_protocol_error);
#else
    (void)window;
#endif
}

bool destroyed_from_outside(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    ProtocolErrors& errors = protocol_errors();
    std::lock_guard lock(errors.mutex);
    return std::find(errors.destroyed.begin(), errors.destroyed.end(),
                     static_cast<std::uint64_t>(info.info.x11.window)) != errors.destroyed.end();
#else
    (void)window;
    return false;
#endif
}

void stop_watching_window(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    ProtocolErrors& errors = protocol_errors();
    std::lock_guard lock(errors.mutex);
    std::erase(errors.windows, static_cast<std::uint64_t>(info.info.x11.window));
#else
    (void)window;
#endif
}

void note_window_system_event(const SDL_SysWMmsg* message) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11 || message->msg.x11.event.type != DestroyNotify) return;
    const std::uint64_t destroyed = message->msg.x11.event.xdestroywindow.window;
    ProtocolErrors& errors = protocol_errors();
    std::function<void()> wake;
    {
        std::lock_guard lock(errors.mutex);
        if (std::find(errors.windows.begin(), errors.windows.end(), destroyed) == errors.windows.end()) return;
        errors.note_destroyed_locked(destroyed);
        wake = errors.wake;
    }
    if (wake) wake();
#else
    (void)message;
#endif
}

bool right_alt_is_altgr(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    // The key named RALT in the keyboard's description is the one SDL reports as Right Alt; what its first
    // level gives in the group in use says whether it is Alt or a level shift. Asked at each press with Right
    // Alt held, so a layout switched meanwhile counts at once.
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (!keyboard) return false;
    bool altgr = false;
    if (XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names && keyboard->names->keys) {
        XkbStateRec state{};
        XkbGetState(display, XkbUseCoreKbd, &state);
        for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
            const char* name = keyboard->names->keys[code].name;
            if (std::string_view(name, strnlen(name, XkbKeyNameLength)) != "RALT") continue;
            const KeySym sym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), state.group, 0);
            altgr = sym == XK_ISO_Level3_Shift || sym == XK_ISO_Level5_Shift || sym == XK_Mode_switch;
            break;
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return altgr;
#else
    (void)window;
    return false;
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
