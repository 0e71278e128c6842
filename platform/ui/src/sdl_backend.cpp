#include "platform/ui/sdl_backend.hpp"

#include <cstdlib>
#include <string_view>
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "end_signals.hpp"
#include "platform/ui/display_scale.hpp"
#include "x_protocol_errors.hpp"
#include "platform/desktop/desktop.hpp"
#include "platform/desktop/system_desktop.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/menu.hpp"
#include "platform/ui/paint.hpp"
#include "platform/ui/window.hpp"
#include "sdl_keys.hpp"
#include "x11_clipboard.hpp"

namespace platform::ui {

using vantorel_core::Error;
using vantorel_core::Result;
using vantorel_core::Status;

namespace {

std::string sdl_error(const std::string& what) { return what + ": " + SDL_GetError(); }

// What worker threads hand to the UI thread: answers of the folder picker, and the way to wake the loop.
// Shared with detached workers, so a dialog still open at exit cannot touch a destroyed back end.
struct WorkerMailbox {
    std::mutex mutex;
    bool alive = true;
    Uint32 wake_event = 0;
    std::vector<std::function<void()>> ready;

    void post(std::function<void()> task) {
        std::lock_guard lock(mutex);
        if (!alive) {
            return;
        }
        ready.push_back(std::move(task));
        push_wake_locked();
    }
    void wake() {
        std::lock_guard lock(mutex);
        if (alive) {
            push_wake_locked();
        }
    }
    void push_wake_locked() {
        SDL_Event event{};
        event.type = wake_event;
        SDL_PushEvent(&event);  // thread safe
    }
    std::vector<std::function<void()>> take() {
        std::lock_guard lock(mutex);
        return std::exchange(ready, {});
    }
};

}  // namespace

class SdlPlatformWindow;
class WindowOutput;

struct SdlBackend::Impl {
    SdlBackendOptions options;
    SystemClock clock;
    std::shared_ptr<WorkerMailbox> mailbox = std::make_shared<WorkerMailbox>();
    std::map<Uint32, SdlPlatformWindow*> windows;  // by SDL window id
    std::map<Cursor, SDL_Cursor*> cursors;
    std::atomic<bool> stopped{false};
    // The display server went away: nothing is drawn or read from it any more.
    std::atomic<bool> display_lost{false};
    App* app = nullptr;
    // SDL's window coordinates per logical pixel. On X11 a window is measured in device pixels and the
    // program scales what it draws itself: there this is the desktop's scale. Elsewhere (Wayland) the display
    // system measures windows in logical pixels and gives each several device pixels: there it is 1.
    float window_units = 1;

    // Reads the desktop's density anew.
    void read_scale() {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr || std::string_view(driver) != "x11") {
            window_units = 1;
            return;
        }
        window_units = desktop_scale(options.desktop_density ? options.desktop_density() : read_desktop_density());
    }

    class Services;
    std::unique_ptr<Services> services;

    void report(const std::string& message) {
        if (options.report_error) {
            options.report_error(message);
        } else {
            std::fprintf(stderr, "%s\n", message.c_str());
        }
    }
    SDL_Cursor* cursor(Cursor shape) {
        auto it = cursors.find(shape);
        if (it != cursors.end()) {
            return it->second;
        }
        SDL_Cursor* created = SDL_CreateSystemCursor(sdl::system_cursor(shape));
        cursors[shape] = created;
        return created;
    }
    void handle(const SDL_Event& event, const SDL_Event* next, bool& consumed_next);
    SdlPlatformWindow* window_for(Uint32 id) {
        auto it = windows.find(id);
        return it == windows.end() ? nullptr : it->second;
    }
    // Key and text events name no window when SDL has not seen a focus change (no window manager): they go
    // to the active window.
    SdlPlatformWindow* keyboard_window(Uint32 id);
    // How the window's frames reach the screen; none when SDL can draw into it in no way.
    std::unique_ptr<WindowOutput> open_output(SDL_Window* window);
};

class SdlBackend::Impl::Services : public PlatformServices {
public:
    explicit Services(Impl& impl) : impl_(impl) {}

    std::optional<Bounds> primary_display_bounds() override {
        SDL_Rect rect;
        if (SDL_GetNumVideoDisplays() < 1 || SDL_GetDisplayBounds(0, &rect) != 0) {
            return std::nullopt;
        }
        const float units = impl_.window_units;
        return Bounds{{static_cast<float>(rect.x) / units, static_cast<float>(rect.y) / units},
                      {static_cast<float>(rect.w) / units, static_cast<float>(rect.h) / units}};
    }
    // On X11 the clipboard is spoken over a connection of its own: SDL's read gives nothing for a text that
    // comes in increments (any larger one), and leaves its sender waiting.
    Result<std::optional<std::string>> read_clipboard() override {
        if (x11_clipboard_) {
            return x11_clipboard_->read();
        }
        if (!SDL_HasClipboardText()) {
            return std::optional<std::string>{};
        }
        char* text = SDL_GetClipboardText();
        if (!text) {
            return Error{sdl_error("the clipboard could not be read")};
        }
        std::string out = text;
        SDL_free(text);
        return std::optional<std::string>{std::move(out)};
    }
    Status write_clipboard(const std::string& text) override {
        if (x11_clipboard_) {
            return x11_clipboard_->write(text);
        }
        if (SDL_SetClipboardText(text.c_str()) != 0) {
            return Error{sdl_error("the clipboard could not be written")};
        }
        return {};
    }
    void pick_folder(const FolderPickerRequest& request,
                     std::function<void(std::optional<std::string>)> answer) override {
        auto desktop = impl_.options.desktop;
        auto mailbox = impl_.mailbox;
        auto report = [this](const std::string& m) { impl_.report(m); };
        desktop::FolderRequest req{request.prompt, request.start_folder};
        // The dialog blocks its thread until the person answers; the answer reaches the UI thread by the mailbox.
        std::thread([desktop, mailbox, req, answer = std::move(answer), report]() mutable {
            auto picked = desktop->pick_folder(req);
            std::optional<std::string> value;
            std::optional<std::string> failure;
            if (picked) {
                value = *picked;
            } else {
                failure = "folder picker failed: " + picked.error().message;
            }
            mailbox->post([answer = std::move(answer), value, failure, report] {
                if (failure) {
                    report(*failure);
                }
                answer(value);
            });
        }).detach();
    }
    void open_url(const std::string& url, std::function<void(std::string)> failed) override {
        in_background("open " + url, [url](desktop::Desktop& d) { return d.open(url); }, std::move(failed));
    }
    void reveal_path(const std::string& path, std::function<void(std::string)> failed) override {
        in_background("reveal " + path, [path](desktop::Desktop& d) { return d.reveal(path); }, std::move(failed));
    }
    Status move_to_trash(const std::string& path) override { return impl_.options.desktop->move_to_trash(path); }
    void show_notification(const std::string& title, const std::string& body) override {
        in_background("notification", [title, body](desktop::Desktop& d) { return d.notify(title, body); });
    }
    // No sound service is installed on these machines; the request is accepted and nothing plays.
    void play_system_sound() override {}
    void activate_application() override;
    void set_menus(std::vector<Menu> menus) override {
        std::lock_guard lock(menus_mutex_);
        menus_ = std::move(menus);
    }
    std::vector<Menu> menus() const {
        std::lock_guard lock(menus_mutex_);
        return menus_;
    }

private:
    std::unique_ptr<X11Clipboard> x11_clipboard_ =
        std::string_view(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") == "x11" ? X11Clipboard::connect()
                                                                                                : nullptr;
    // Starting xdg-open can take a while (it may wait for the program it starts): never on the UI thread.
    // `failed`, when given, hears the job's error on the UI thread after it is reported.
    void in_background(std::string what, std::function<Status(desktop::Desktop&)> job,
                       std::function<void(std::string)> failed = {}) {
        auto desktop = impl_.options.desktop;
        auto mailbox = impl_.mailbox;
        auto report = [this](const std::string& m) { impl_.report(m); };
        std::thread([desktop, mailbox, what = std::move(what), job = std::move(job), report,
                     failed = std::move(failed)] {
            Status status = job(*desktop);
            if (!status) {
                std::string message = what + " failed: " + status.error().message;
                mailbox->post([report, message, failed, reason = status.error().message] {
                    report(message);
                    if (failed) failed(reason);
                });
            }
        }).detach();
    }

    Impl& impl_;
    mutable std::mutex menus_mutex_;
    std::vector<Menu> menus_;
};

// Where a window's frames go. Each frame is painted on the CPU into the window's kept pixmap; an output only
// hands the repainted rectangles on to the screen.
class WindowOutput {
public:
    virtual ~WindowOutput() = default;
    // Device pixels per unit of SDL's window coordinates: above 1 where the display system scales the
    // window itself (Wayland), 1 on X11.
    virtual float pixel_ratio(SDL_Window* window) = 0;
    // Shows `pixmap`, of which only `damage` changed since the last frame shown (an empty `damage`: nothing).
    virtual void show(const Pixmap& pixmap, const std::vector<PixelRect>& damage) = 0;
    // Shows `pixmap`, the last frame, again (the window was uncovered).
    virtual void show_again(const Pixmap& pixmap) = 0;
    // The window's size changed: what the output kept of the last frame may be gone.
    virtual void resized() {}
    // What the window shows now, as ARGB8888 device pixels.
    virtual Result<Pixmap> read_pixels() = 0;
};

// The window's own pixel buffer (SDL's window surface; on X11 a shared-memory image): a frame copies its
// repainted rectangles into it and sends just those to the display. Nothing else runs per frame, and no
// graphics driver is involved, which matters where that driver renders in software.
class SurfaceOutput : public WindowOutput {
public:
    explicit SurfaceOutput(SDL_Window* window) : window_(window) {}

    float pixel_ratio(SDL_Window* window) override {
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GetWindowSizeInPixels(window, &pw, &ph);
        return w > 0 && pw > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
    }
    void show(const Pixmap& pixmap, const std::vector<PixelRect>& damage) override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) {
            return;
        }
        // A new buffer (the first frame, a new size) holds nothing yet: it gets the whole frame.
        const bool fresh = surface != surface_ || surface->w != width_ || surface->h != height_;
        if (fresh) {
            surface_ = surface;
            width_ = surface->w;
            height_ = surface->h;
        }
        const PixelRect whole{0, 0, std::min(pixmap.width, surface->w), std::min(pixmap.height, surface->h)};
        rects_.clear();
        auto take = [&](const PixelRect& r) {
            const PixelRect c = intersect(r, whole);
            if (c.width > 0 && c.height > 0) {
                copy(pixmap, c, *surface);
                rects_.push_back(SDL_Rect{c.x, c.y, c.width, c.height});
            }
        };
        if (fresh) {
            take(whole);
        } else {
            for (const PixelRect& r : damage) {
                take(r);
            }
        }
        if (!rects_.empty()) {
            SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
        }
    }
    void show_again(const Pixmap& pixmap) override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface && surface == surface_ && surface->w == width_ && surface->h == height_) {
            SDL_UpdateWindowSurface(window_);
        } else if (pixmap.width > 0 && pixmap.height > 0) {
            show(pixmap, {});
        }
    }
    void resized() override { surface_ = nullptr; }
    Result<Pixmap> read_pixels() override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) {
            return Error{sdl_error("cannot read the window")};
        }
        Pixmap pixmap;
        pixmap.width = surface->w;
        pixmap.height = surface->h;
        pixmap.stride = surface->w * 4;
        pixmap.bytes.resize(static_cast<std::size_t>(pixmap.stride) * pixmap.height);
        if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                              SDL_PIXELFORMAT_ARGB8888, pixmap.bytes.data(), pixmap.stride) != 0) {
            return Error{sdl_error("cannot read the window")};
        }
        // An X visual of depth 24 has no alpha: the window is opaque.
        if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format)) {
            for (std::size_t at = 3; at < pixmap.bytes.size(); at += 4) {
                pixmap.bytes[at] = 0xff;
            }
        }
        return pixmap;
    }

private:
    // The pixmap's pixels are opaque ARGB8888; a buffer without alpha but with the same channel layout
    // (RGB888) takes them as they are, any other layout by conversion.
    static void copy(const Pixmap& pixmap, const PixelRect& r, SDL_Surface& surface) {
        const Uint32 to = surface.format->format;
        const Uint32 from = to == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
        const std::uint8_t* source = pixmap.bytes.data() + static_cast<std::size_t>(r.y) * pixmap.stride +
                                     static_cast<std::size_t>(r.x) * 4;
        auto* target = static_cast<std::uint8_t*>(surface.pixels) + static_cast<std::size_t>(r.y) * surface.pitch +
                       static_cast<std::size_t>(r.x) * surface.format->BytesPerPixel;
        SDL_ConvertPixels(r.width, r.height, from, source, pixmap.stride, to, target, surface.pitch);
    }

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    std::vector<SDL_Rect> rects_;
};

// An SDL renderer: a streaming texture that takes the repainted rectangles, drawn over the window and
// presented. For display systems without a window buffer of their own.
class RendererOutput : public WindowOutput {
public:
    explicit RendererOutput(SDL_Renderer* renderer, SdlBackend::Impl& backend) : renderer_(renderer), backend_(backend) {}
    ~RendererOutput() override {
        if (texture_) {
            SDL_DestroyTexture(texture_);
        }
        SDL_DestroyRenderer(renderer_);
    }

    float pixel_ratio(SDL_Window* window) override {
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (SDL_GetRendererOutputSize(renderer_, &pw, &ph) != 0 || w <= 0) {
            return 1;
        }
        return static_cast<float>(pw) / static_cast<float>(w);
    }
    void show(const Pixmap& pixmap, const std::vector<PixelRect>& damage) override {
        bool whole = false;
        if (!texture_ || texture_width_ != pixmap.width || texture_height_ != pixmap.height) {
            if (texture_) {
                SDL_DestroyTexture(texture_);
            }
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         pixmap.width, pixmap.height);
            if (!texture_) {
                backend_.report(sdl_error("cannot create the window texture"));
                return;
            }
            // The frame is the whole window: copy it as it stands, no blending with what was there.
            SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
            texture_width_ = pixmap.width;
            texture_height_ = pixmap.height;
            whole = true;
        }
        if (whole) {
            SDL_UpdateTexture(texture_, nullptr, pixmap.bytes.data(), pixmap.stride);
        } else if (damage.empty()) {
            return;
        } else {
            for (const PixelRect& r : damage) {
                SDL_Rect rect{r.x, r.y, r.width, r.height};
                const std::uint8_t* first = pixmap.bytes.data() + static_cast<std::size_t>(r.y) * pixmap.stride +
                                            static_cast<std::size_t>(r.x) * 4;
                SDL_UpdateTexture(texture_, &rect, first, pixmap.stride);
            }
        }
        present();
    }
    void show_again(const Pixmap&) override { present(); }
    Result<Pixmap> read_pixels() override {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
            return Error{sdl_error("cannot read the window")};
        }
        Pixmap pixmap;
        pixmap.width = w;
        pixmap.height = h;
        pixmap.stride = w * 4;
        pixmap.bytes.resize(static_cast<std::size_t>(pixmap.stride) * h);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixmap.bytes.data(), pixmap.stride) !=
            0) {
            return Error{sdl_error("cannot read the window")};
        }
        return pixmap;
    }

private:
    void present() {
        if (!texture_) {
            return;
        }
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    SDL_Renderer* renderer_;
    SdlBackend::Impl& backend_;
    SDL_Texture* texture_ = nullptr;
    int texture_width_ = 0, texture_height_ = 0;
};

class SdlPlatformWindow : public PlatformWindow {
public:
    SdlPlatformWindow(SdlBackend::Impl& backend, Window& window, SDL_Window* sdl_window,
                      std::unique_ptr<WindowOutput> output, std::optional<std::string> close_action)
        : backend_(backend),
          window_(window),
          sdl_window_(sdl_window),
          output_(std::move(output)),
          close_action_(std::move(close_action)) {
        backend_.windows[SDL_GetWindowID(sdl_window_)] = this;
    }
    ~SdlPlatformWindow() override { destroy(); }

    Window& window() { return window_; }
    SDL_Window* sdl_window() { return sdl_window_; }
    const std::optional<std::string>& close_action() const { return close_action_; }

    // Logical pixels; SDL's sizes are in window units.
    Size content_size() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl_window_, &w, &h);
        return {static_cast<float>(w) / units_, static_cast<float>(h) / units_};
    }
    float scale_factor() const override { return units_ * (output_ ? output_->pixel_ratio(sdl_window_) : 1.0f); }
    // A pointer position SDL gives, as a logical position.
    Point logical_point(float x, float y) const { return {x / units_, y / units_}; }
    // The desktop's density may have changed (the window moved to another screen): the window takes the
    // scale it gives now, its logical size following from its size on the screen.
    void rescale(float units) {
        if (units == units_) {
            return;
        }
        units_ = units;
        resized();
    }
    // Only what changed since the last frame is painted and handed on; a frame that changed nothing shows
    // nothing new, so nothing reaches the display.
    void present(const Scene& scene) override {
        // Without a display the program only saves its work on its way out; nothing is drawn.
        if (!sdl_window_ || backend_.display_lost.load()) {
            return;
        }
        const std::vector<PixelRect>& damage = raster_.update(scene, content_size(), scale_factor());
        const Pixmap& pixmap = raster_.pixmap();
        if (pixmap.width <= 0 || pixmap.height <= 0) {
            return;
        }
        output_->show(pixmap, damage);
    }
    // The window was uncovered: show the last frame again without building a new one.
    void show_again() {
        if (output_ && !backend_.display_lost.load()) {
            output_->show_again(raster_.pixmap());
        }
    }
    void resized() {
        if (output_) {
            output_->resized();
        }
        window_.handle_resize(content_size());
    }
    void set_title(const std::string& title) override { SDL_SetWindowTitle(sdl_window_, title.c_str()); }
    void raise() override { SDL_RaiseWindow(sdl_window_); }
    void set_cursor(Cursor cursor) override {
        cursor_ = cursor;
        if (SDL_GetMouseFocus() == sdl_window_) {
            SDL_SetCursor(backend_.cursor(cursor));
        }
    }
    void apply_cursor() { SDL_SetCursor(backend_.cursor(cursor_)); }
    void set_text_input_rect(std::optional<Bounds> rect) override {
        input_rect_ = rect;
        if (SDL_GetKeyboardFocus() == sdl_window_) {
            apply_text_input_rect();
        }
    }
    // SDL keeps one candidate rectangle for the focused window; it is set again whenever a window gains focus.
    void apply_text_input_rect() {
        if (!input_rect_) {
            return;
        }
        SDL_Rect r{static_cast<int>(input_rect_->left() * units_), static_cast<int>(input_rect_->top() * units_),
                   std::max(1, static_cast<int>(input_rect_->size.width * units_)),
                   std::max(1, static_cast<int>(input_rect_->size.height * units_))};
        SDL_SetTextInputRect(&r);
    }
    void cancel_composition() override {
        // Stopping text input resets the input method's composition; input starts again at once.
        SDL_StopTextInput();
        SDL_StartTextInput();
    }
    void close() override { destroy(); }

    Result<Pixmap> read_pixels() {
        if (!output_) {
            return Error{"the window is closed"};
        }
        return output_->read_pixels();
    }

private:
    void destroy() {
        if (!sdl_window_) {
            return;
        }
        backend_.windows.erase(SDL_GetWindowID(sdl_window_));
        // A server that went away a moment ago (a logout ends it together with the program) may not have
        // been noticed by Xlib yet: its socket tells.
        if (!backend_.display_lost.load() && sdl::display_connection_closed(sdl_window_)) backend_.display_lost.store(true);
        if (backend_.display_lost.load() || sdl::destroyed_from_outside(sdl_window_)) {
            // Xlib would wait for the server's answer to the window's end without end: the window and its
            // buffer go with the process instead.
            (void)output_.release();
            sdl_window_ = nullptr;
            return;
        }
        output_.reset();
        // The program's own end of the window is no destruction from outside.
        sdl::stop_watching_window(sdl_window_);
        SDL_DestroyWindow(sdl_window_);
        sdl_window_ = nullptr;
    }

    SdlBackend::Impl& backend_;
    Window& window_;
    SDL_Window* sdl_window_;
    std::unique_ptr<WindowOutput> output_;
    float units_ = backend_.window_units;
    KeptRaster raster_;
    std::optional<std::string> close_action_;
    Cursor cursor_ = Cursor::Arrow;
    std::optional<Bounds> input_rect_;
};

// On X11 the window's own buffer: the display server copies the changed rectangles from shared memory, and
// a caret blink costs a few hundred pixels. A graphics driver would draw and present the whole window for
// it, which a software driver (a virtual display, a machine without a GPU driver) does on the CPU in many
// threads. Other display systems, and an X11 window whose buffer cannot be made, use a renderer.
std::unique_ptr<WindowOutput> SdlBackend::Impl::open_output(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::string_view(driver) == "x11" && SDL_GetWindowSurface(window) != nullptr) {
        return std::make_unique<SurfaceOutput>(window);
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    return renderer ? std::make_unique<RendererOutput>(renderer, *this) : nullptr;
}

SdlPlatformWindow* SdlBackend::Impl::keyboard_window(Uint32 id) {
    if (SdlPlatformWindow* w = window_for(id)) {
        return w;
    }
    Window* active = app ? app->active_window() : nullptr;
    if (!active || !active->platform_window()) {
        return nullptr;
    }
    auto* w = static_cast<SdlPlatformWindow*>(active->platform_window());
    return w->sdl_window() ? w : nullptr;
}

void SdlBackend::Impl::Services::activate_application() {
    Window* active = impl_.app ? impl_.app->active_window() : nullptr;
    if (active && active->platform_window()) {
        auto* w = static_cast<SdlPlatformWindow*>(active->platform_window());
        if (w->sdl_window()) {
            SDL_RaiseWindow(w->sdl_window());
        }
    }
}

namespace {

std::optional<MouseButton> button_from(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        default: return std::nullopt;
    }
}

PressedButtons pressed_from(Uint32 state) {
    PressedButtons p;
    p.left = (state & SDL_BUTTON_LMASK) != 0;
    p.right = (state & SDL_BUTTON_RMASK) != 0;
    p.middle = (state & SDL_BUTTON_MMASK) != 0;
    return p;
}

}  // namespace

// One SDL event for the window it names. A key press and the SDL_TEXTINPUT that SDL queues right behind it
// for the same window are one keystroke: listeners see the key with its text, and a listener that calls
// suppress_text() keeps that text from the input handler. Text with no key press in front of it is the input
// method's committed text and goes to the input handler directly.
void SdlBackend::Impl::handle(const SDL_Event& event, const SDL_Event* next, bool& consumed_next) {
    consumed_next = false;
    switch (event.type) {
        case SDL_QUIT:
            // The end signals are the back end's own (SDL's handlers are off) and the last window's close is
            // the window's close request, so this is the system asking in some other way.
            if (app) dispatch_terminate(*app);
            return;
        case SDL_SYSWMEVENT: {
            // Only the X server's word that a window of the program was destroyed is looked at: SDL itself
            // passes that over, and an idle window makes no request whose refusal would tell it.
            sdl::note_window_system_event(event.syswm.msg);
            return;
        }
        case SDL_WINDOWEVENT: {
            SdlPlatformWindow* w = window_for(event.window.windowID);
            if (!w) {
                return;
            }
            Window& window = w->window();
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    if (!w->close_action() || !window.dispatch_action(*w->close_action())) {
                        window.handle_close_request();
                    }
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: w->resized(); break;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    read_scale();
                    w->rescale(window_units);
                    break;
                case SDL_WINDOWEVENT_EXPOSED: w->show_again(); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (app) {
                        app->set_active_window(WindowHandle(window.window_id()));
                    }
                    w->apply_text_input_rect();
                    break;
                case SDL_WINDOWEVENT_ENTER: w->apply_cursor(); break;
                default: break;
            }
            return;
        }
        case SDL_KEYDOWN: {
            SdlPlatformWindow* w = keyboard_window(event.key.windowID);
            if (!w) {
                return;
            }
            std::string text;
            if (next && next->type == SDL_TEXTINPUT && next->text.windowID == event.key.windowID) {
                text = next->text.text;
                consumed_next = true;
            }
            // SDL reports the layout's AltGr as Right Alt; only then is the keyboard asked what that key is.
            const bool altgr = (event.key.keysym.mod & KMOD_RALT) != 0 && sdl::right_alt_is_altgr(w->sdl_window());
            w->window().handle_key_down(sdl::keystroke_from(event.key.keysym, std::move(text), altgr));
            return;
        }
        case SDL_TEXTINPUT: {
            if (SdlPlatformWindow* w = keyboard_window(event.text.windowID)) {
                w->window().handle_text_input(event.text.text);
            }
            return;
        }
        case SDL_TEXTEDITING: {
            if (SdlPlatformWindow* w = keyboard_window(event.edit.windowID)) {
                std::string composition = event.edit.text;
                w->window().handle_composition(
                    composition, composition.empty()
                                     ? std::nullopt
                                     : sdl::marked_selection_from(composition, event.edit.start, event.edit.length));
            }
            return;
        }
        case SDL_TEXTEDITING_EXT: {
            if (SdlPlatformWindow* w = keyboard_window(event.editExt.windowID)) {
                std::string composition = event.editExt.text ? event.editExt.text : "";
                w->window().handle_composition(
                    composition,
                    composition.empty()
                        ? std::nullopt
                        : sdl::marked_selection_from(composition, event.editExt.start, event.editExt.length));
            }
            SDL_free(event.editExt.text);
            return;
        }
        case SDL_MOUSEMOTION: {
            if (SdlPlatformWindow* w = window_for(event.motion.windowID)) {
                w->window().handle_mouse_move(w->logical_point(event.motion.x, event.motion.y),
                                              pressed_from(event.motion.state), sdl::modifiers_from(SDL_GetModState()));
            }
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            SdlPlatformWindow* w = window_for(event.button.windowID);
            auto button = button_from(event.button.button);
            if (!w || !button) {
                return;
            }
            Point at = w->logical_point(event.button.x, event.button.y);
            Modifiers mods = sdl::modifiers_from(SDL_GetModState());
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                w->window().handle_mouse_down(*button, at, mods, std::max<int>(1, event.button.clicks));
            } else {
                w->window().handle_mouse_up(*button, at, mods);
            }
            return;
        }
        case SDL_MOUSEWHEEL: {
            SdlPlatformWindow* w = window_for(event.wheel.windowID);
            if (!w) {
                return;
            }
            Point at = w->logical_point(event.wheel.mouseX, event.wheel.mouseY);
            w->window().handle_scroll_wheel(at, sdl::wheel_delta(event.wheel), ScrollUnit::Lines,
                                            sdl::modifiers_from(SDL_GetModState()));
            return;
        }
        default: return;
    }
}

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Result<std::shared_ptr<SdlBackend>> SdlBackend::create(SdlBackendOptions options) {
    // Closing a window is the application's decision (its close action), not the end of the program.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A window's own buffer is the display system's (on X11 shared memory), not a texture of a renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Every end signal takes the back end's own way (see end_signals.hpp), SIGHUP and SIGQUIT included,
    // which SDL's handlers leave at their default: the end of the process with nothing saved.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return Error{sdl_error("cannot start the display connection")};
    }
    // SDL falls back to a driver without any display when no windowing system answers; a person would see
    // nothing, so that counts as no display unless SDL_VIDEODRIVER asked for it.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr &&
        (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
        SDL_Quit();
        return Error{"no display: SDL found no windowing system (set SDL_VIDEODRIVER to use the " +
                     std::string(driver) + " driver)"};
    }
    auto impl = std::make_unique<Impl>();
    impl->options = std::move(options);
    if (!impl->options.desktop) {
        impl->options.desktop = std::make_shared<desktop::SystemDesktop>();
    }
    impl->mailbox->wake_event = SDL_RegisterEvents(1);
    sdl::protocol_errors().reset([mailbox = impl->mailbox] { mailbox->wake(); });
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    detail::watch_end_signals([mailbox = impl->mailbox] { mailbox->wake(); });
    impl->read_scale();
    impl->services = std::make_unique<Impl::Services>(*impl);
    SDL_StartTextInput();
    return std::shared_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
}

SdlBackend::~SdlBackend() {
    {
        std::lock_guard lock(impl_->mailbox->mutex);
        impl_->mailbox->alive = false;
        impl_->mailbox->ready.clear();
    }
    // Without a display SDL's own end would wait for the server's answers without end. After a window was
    // destroyed from outside, SDL's end puts Xlib's own error handler back and then closes a connection
    // whose last requests named that window: the refusal would end the process there.
    if (impl_->display_lost.load() || sdl::protocol_errors().window_destroyed.load()) {
        return;
    }
    for (auto& [shape, cursor] : impl_->cursors) {
        SDL_FreeCursor(cursor);
    }
    SDL_Quit();
}

Result<std::unique_ptr<PlatformWindow>> SdlBackend::open_window(const WindowOptions& options, Window& window) {
    Bounds display = impl_->services->primary_display_bounds().value_or(Bounds{{0, 0}, {1440, 900}});
    Bounds bounds;
    if (options.maximized) {
        // The size the window returns to when un-maximized.
        Size restore{std::min(1440.0f, display.size.width), std::min(900.0f, display.size.height)};
        bounds = options.restore_bounds.value_or(
            Bounds{{display.left() + (display.size.width - restore.width) / 2,
                    display.top() + (display.size.height - restore.height) / 2},
                   restore});
    } else {
        bounds = options.bounds.value_or(Bounds{{display.left(), display.top()}, {1440, 900}});
    }
    // The bounds are logical; SDL takes window units.
    const float units = impl_->window_units;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.show ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (options.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (options.maximized) {
        flags |= SDL_WINDOW_MAXIMIZED;
    }
    // SDL2 cannot make a decorated window unmovable or unminimizable; those options are left to the window manager.
    SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, options.focus ? "0" : "1");
    SDL_Window* sdl_window =
        SDL_CreateWindow(options.title.c_str(), static_cast<int>(std::lround(bounds.left() * units)),
                         static_cast<int>(std::lround(bounds.top() * units)),
                         std::max(1, static_cast<int>(std::lround(bounds.size.width * units))),
                         std::max(1, static_cast<int>(std::lround(bounds.size.height * units))), flags);
    if (!sdl_window) {
        return Error{sdl_error("cannot open the window")};
    }
    if (const std::optional<Size>& least = impl_->options.min_window_size) {
        SDL_SetWindowMinimumSize(sdl_window, std::max(1, static_cast<int>(std::ceil(least->width * units))),
                                 std::max(1, static_cast<int>(std::ceil(least->height * units))));
    }
    std::unique_ptr<WindowOutput> output = impl_->open_output(sdl_window);
    if (!output) {
        std::string message = sdl_error("cannot draw into the window");
        SDL_DestroyWindow(sdl_window);
        return Error{message};
    }
    sdl::watch_display_connection(sdl_window, impl_->display_lost);
    sdl::watch_protocol_errors(sdl_window);
    if (options.show && options.focus) {
        SDL_RaiseWindow(sdl_window);
    }
    auto platform_window =
        std::make_unique<SdlPlatformWindow>(*impl_, window, sdl_window, std::move(output), options.close_action);
    return std::unique_ptr<PlatformWindow>(std::move(platform_window));
}

void SdlBackend::run(App& app) {
    impl_->app = &app;
    impl_->stopped = false;
    std::vector<SDL_Event> events;
    bool display_gone = false;
    bool window_destroyed = false;
    while (!impl_->stopped) {
        if (detail::take_end_request()) {
            dispatch_terminate(app);
        }
        for (const std::string& refused : sdl::protocol_errors().take_reports()) impl_->report(refused);
        if (!window_destroyed && sdl::protocol_errors().window_destroyed.load()) {
            // A window was destroyed from outside (xkill, a window manager's kill): the program can no longer
            // show what it holds there, so it saves and ends, as for SIGTERM.
            window_destroyed = true;
            impl_->report("a window of the program was destroyed from outside: saving and quitting");
            dispatch_terminate(app);
        }
        if (!display_gone && impl_->display_lost.load()) {
            // The display server went away: the program saves what it holds and ends, as for SIGTERM.
            display_gone = true;
            impl_->report("the display connection was lost: saving and quitting");
            dispatch_terminate(app);
        }
        for (auto& task : impl_->mailbox->take()) {
            app.spawn(std::move(task));
        }
        app.run_turn();
        if (impl_->stopped) {
            break;
        }
        // Sleep until input, a wake-up, the next timer, or the next animation frame; an idle window costs nothing.
        int timeout = -1;
        bool animating = false;
        for (Window* w : app.windows()) {
            animating = animating || w->needs_frame();
        }
        if (app.has_pending_work()) {
            timeout = 0;
        } else if (animating) {
            timeout = 16;
        }
        if (auto deadline = app.executor().next_deadline()) {
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - impl_->clock.now()).count();
            int ms = static_cast<int>(std::clamp<long long>(wait + 1, 0, 60'000));
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        }
        if (display_gone) {
            // No events come any more; the way out runs on timers and on the workers' answers.
            constexpr int kWithoutDisplayStep = 10;
            std::this_thread::sleep_for(std::chrono::milliseconds(
                timeout < 0 ? kWithoutDisplayStep : std::min(timeout, kWithoutDisplayStep)));
            continue;
        }
        events.clear();
        SDL_Event event;
        // Each poll asks the display server for its events; a wait that ran out found none, so only one that
        // ended on an event looks for the ones behind it (an idle window wakes 20 times a second).
        if (SDL_WaitEventTimeout(&event, timeout < 0 ? 60'000 : timeout) == 1) {
            events.push_back(event);
            while (SDL_PollEvent(&event) == 1) {
                events.push_back(event);
            }
        }
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i].type == impl_->mailbox->wake_event) {
                continue;
            }
            bool consumed_next = false;
            impl_->handle(events[i], i + 1 < events.size() ? &events[i + 1] : nullptr, consumed_next);
            if (consumed_next) {
                ++i;
            }
            if (impl_->stopped) {
                break;
            }
        }
    }
    impl_->app = nullptr;
}

void SdlBackend::stop() {
    impl_->stopped = true;
    impl_->mailbox->wake();
}

void SdlBackend::wake() { impl_->mailbox->wake(); }
Clock& SdlBackend::clock() { return impl_->clock; }
PlatformServices& SdlBackend::services() { return *impl_->services; }
std::vector<Menu> SdlBackend::menus() const { return impl_->services->menus(); }

Result<Pixmap> SdlBackend::read_window_pixels(Window& window) {
    auto* w = static_cast<SdlPlatformWindow*>(window.platform_window());
    if (!w || !w->sdl_window()) {
        return Error{"the window is closed"};
    }
    return w->read_pixels();
}

std::optional<std::uint64_t> SdlBackend::native_window_id(Window& window) {
    auto* w = static_cast<SdlPlatformWindow*>(window.platform_window());
    if (!w || !w->sdl_window()) {
        return std::nullopt;
    }
    return sdl::native_window_id(w->sdl_window());
}

}  // namespace platform::ui
