#pragma once
// The seam between the UI layer and a windowing system: the headless back end here, SDL2 for people.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "platform/ui/geometry.hpp"
#include "platform/ui/style.hpp"

namespace platform::ui {

class App;
class Scene;
struct WindowOptions;
class PlatformServices;

using Instant = std::chrono::steady_clock::time_point;

class Clock {
  public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
};

class SystemClock : public Clock {
  public:
    Instant now() const override { return std::chrono::steady_clock::now(); }
};

// Premultiplied BGRA pixels (cairo's ARGB32 on little-endian machines), what a frame is painted into.
struct Pixmap {
    int width = 0, height = 0, stride = 0;
    std::vector<std::uint8_t> bytes;
};

// One native window as the layer sees it.
class PlatformWindow {
  public:
    virtual ~PlatformWindow() = default;
    virtual Size content_size() const = 0;
    virtual float scale_factor() const = 0;
    // Shows a finished frame; the back end rasterizes the scene (see paint.hpp) when it needs pixels.
    virtual void present(const Scene& scene) = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual void set_cursor(Cursor cursor) = 0;
    // Where the input method shows its candidates, window coordinates.
    virtual void set_text_input_rect(std::optional<Bounds> rect) = 0;
    virtual void cancel_composition() = 0;
    virtual void close() = 0;
    // Brings the window in front of the others and gives it the keys; a back end without stacking does nothing.
    virtual void raise() {}
};

// The windowing system: opens windows, owns the event loop, and gives the platform services.
class Backend {
  public:
    virtual ~Backend() = default;
    virtual vantorel_core::Result<std::unique_ptr<PlatformWindow>> open_window(const WindowOptions& options,
                                                                               class Window& window) = 0;
    // Runs the loop until App::quit: each turn delivers input to the windows and calls App::run_turn.
    virtual void run(App& app) = 0;
    virtual void stop() = 0;
    // Thread safe: ask for the next loop turn now.
    virtual void wake() = 0;
    virtual Clock& clock() = 0;
    virtual PlatformServices& services() = 0;
};

}  // namespace platform::ui
