// Only SDL's headers here: SDL_syswm.h brings in Xlib, whose macros (Status, None) clash with the layer's names.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <optional>

namespace platform::ui::sdl {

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
