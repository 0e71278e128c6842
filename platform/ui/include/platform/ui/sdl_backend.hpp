#pragma once
// The SDL2 back end: native windows whose frames cairo paints at the desktop's scale and hands on to the screen,
// keyboard, input-method, mouse and wheel input, cursors, the clipboard and the primary display. The desktop
// services (open, reveal, trash, notifications, folder picker) go through platform::desktop.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "platform/ui/backend.hpp"
#include "platform/ui/display_scale.hpp"
#include "platform/ui/services.hpp"

namespace platform::desktop {
class Desktop;
}

namespace platform::ui {

class Window;

struct SdlBackendOptions {
    // None: the system's programs (xdg-open, gio, notify-send, zenity).
    std::shared_ptr<desktop::Desktop> desktop;
    // Where a desktop service's failure goes when the caller cannot be told (open, reveal, notify); none: stderr.
    std::function<void(const std::string&)> report_error;
    // The size the window manager keeps every window of the back end from being made smaller than, in
    // logical pixels; none: any.
    std::optional<Size> min_window_size;
    // Where the desktop's density is read, each time the back end starts or a window changes screens, on
    // X11 (elsewhere the display system scales the windows); none: the environment and the X server's
    // resources (read_desktop_density).
    std::function<DesktopDensity()> desktop_density;
};

class SdlBackend : public Backend {
public:
    // Starts SDL's video subsystem; fails without a display. One back end at a time per process.
    static vantorel_core::Result<std::shared_ptr<SdlBackend>> create(SdlBackendOptions options = {});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    vantorel_core::Result<std::unique_ptr<PlatformWindow>> open_window(const WindowOptions& options,
                                                                       Window& window) override;
    // Waits for input, timers, wake-ups and animation frames; an idle window draws nothing.
    void run(App& app) override;
    void stop() override;
    void wake() override;
    Clock& clock() override;
    PlatformServices& services() override;

    // The pixels the window shows now, read back from what it handed to the display (device pixels).
    vantorel_core::Result<Pixmap> read_window_pixels(Window& window);
    // The windowing system's id of the window (an X11 window id), for tools that drive it from outside.
    std::optional<std::uint64_t> native_window_id(Window& window);
    // The menu model the application set last.
    std::vector<Menu> menus() const;

    struct Impl;

private:
    explicit SdlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::ui
