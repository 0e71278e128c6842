/*
 * Runs the UI without a display: windows that only remember what they are told, services that
 * record requests and give prepared answers, and a back end that turns the app's loop. The loop
 * has two modes. By default it works on a clock that moves only through `advance` and returns once
 * nothing is left to do; with `RealTime` it follows the system clock, sleeps on a pipe until a
 * timer or `wake` and takes end signals. `TestWindow` feeds input to a window and lets the loop
 * settle after each event, so a test sees the finished result on the next line.
 */
#include "platform/ui/headless.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>

#include "end_signals.hpp"
#include "platform/ui/menu.hpp"

namespace platform::ui {

// Presenting a scene only counts it. Pixels are made when `TestWindow` asks for them, in the
// raster kept here from one repaint to the next.
class HeadlessPlatformWindow : public PlatformWindow {
  public:
    HeadlessPlatformWindow(Size size, float scale) : size_(size), scale_(scale) {}
    Size content_size() const override { return size_; }
    float scale_factor() const override { return scale_; }
    void set_scale_factor(float scale) { scale_ = scale; }
    void present(const Scene&) override { ++presents_; }
    void set_title(const std::string& title) override { title_ = title; }
    void set_cursor(Cursor cursor) override { cursor_ = cursor; }
    void set_text_input_rect(std::optional<Bounds> rect) override { input_rect_ = rect; }
    void cancel_composition() override {}
    void close() override { closed_ = true; }
    KeptRaster& raster() { return raster_; }

  private:
    KeptRaster raster_;
    Size size_;
    float scale_ = 1;
    int presents_ = 0;
    std::string title_;
    Cursor cursor_ = Cursor::Arrow;
    std::optional<Bounds> input_rect_;
    bool closed_ = false;
};

// The first entry counts as the primary display. With none, a maximized window keeps the default
// size.
std::optional<Bounds> FakeServices::primary_display_bounds() {
    if (displays.empty()) {
        return std::nullopt;
    }
    return displays.front();
}

// Prepared answers are used up in order, one per request; once they run out the answer is an empty
// optional. The callback is only queued here and runs in a later turn of the loop, never inside
// this call.
void FakeServices::pick_folder(const FolderPickerRequest& request,
                               std::function<void(std::optional<std::string>)> answer) {
    folder_requests.push_back(request);
    std::optional<std::string> value;
    if (!folder_answers.empty()) {
        value = folder_answers.front();
        folder_answers.pop_front();
    }
    pending_answers.push_back([answer = std::move(answer), value] { answer(value); });
}

// The URL is recorded even when a failure is set. `failed` is queued with a copy of the reason, so
// changing `open_failure` later does not alter a report already waiting; on success nothing is
// called.
void FakeServices::open_url(const std::string& url, std::function<void(std::string)> failed) {
    opened_urls.push_back(url);
    if (open_failure && failed)
        pending_answers.push_back([failed = std::move(failed), reason = *open_failure] { failed(reason); });
}

void FakeServices::reveal_path(const std::string& path, std::function<void(std::string)> failed) {
    revealed_paths.push_back(path);
    if (open_failure && failed)
        pending_answers.push_back([failed = std::move(failed), reason = *open_failure] { failed(reason); });
}

// The failure stays set until the test clears it, so repeated calls fail alike.
vantorel_core::Result<std::optional<std::string>> FakeServices::read_clipboard() {
    if (clipboard_failure) return vantorel_core::Error{*clipboard_failure};
    return clipboard;
}

// A failing write leaves the earlier clipboard content in place.
vantorel_core::Status FakeServices::write_clipboard(const std::string& text) {
    if (clipboard_failure) return vantorel_core::Error{*clipboard_failure};
    clipboard = text;
    return {};
}

// Records the attempt before failing, so a test can check the path in both cases.
vantorel_core::Status FakeServices::move_to_trash(const std::string& path) {
    trashed_paths.push_back(path);
    if (trash_failure) return vantorel_core::Error{*trash_failure};
    return {};
}

HeadlessBackend::HeadlessBackend() = default;

// The pipe must not block: `run_real_time` drains it by reading until nothing is left, and `wake`
// must not hang when it is full. It is made before the watcher is set, whose thread writes to it
// through `wake`.
HeadlessBackend::HeadlessBackend(RealTime) : real_time_(true) {
    if (::pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Marks the pipe as missing: `wake` then does nothing and the loop falls back to short
        // sleeps.
        wake_pipe_[0] = wake_pipe_[1] = -1;
    }
    // From here on an end signal is a request the loop takes, never the process's sudden end.
    detail::watch_end_signals([this] { wake(); });
}

HeadlessBackend::~HeadlessBackend() {
    // Only a real-time back end gave the watcher a function, so only it takes one back. The signal
    // handlers stay installed.
    if (real_time_) detail::watch_end_signals({});
    for (int fd : wake_pipe_) {
        if (fd >= 0) ::close(fd);
    }
}

Clock& HeadlessBackend::clock() {
    if (real_time_) return system_clock_;
    return clock_;
}

// The flag is set before the wake-up, so the loop finds it when its poll returns. Both run loops
// clear it at their start, so a stop before `run` has no effect.
void HeadlessBackend::stop() {
    stopped_ = true;
    wake();
}

// The byte's value carries no meaning, and a failed write to a full pipe loses nothing, since the
// bytes already there wake the loop.
void HeadlessBackend::wake() {
    if (wake_pipe_[1] >= 0) {
        const char byte = 'w';
        [[maybe_unused]] auto written = ::write(wake_pipe_[1], &byte, 1);
    }
}

vantorel_core::Result<std::unique_ptr<PlatformWindow>> HeadlessBackend::open_window(
    const WindowOptions& options, Window&) {
    // Each injected failure is used up by one attempt, which is not added to `opened_`.
    if (failing_opens_ > 0) {
        --failing_opens_;
        return vantorel_core::Error{"창을 열 수 없습니다 (headless: 실패가 주입됨)"};
    }
    opened_.push_back(options);
    Size size{1440, 900};
    // Maximized wins over given bounds, which are not consulted even if there is no display. Only
    // the size of either is used, as a headless window has no position.
    if (options.maximized) {
        if (auto d = services_.primary_display_bounds()) {
            size = d->size;
        }
    } else if (options.bounds) {
        size = options.bounds->size;
    }
    return std::unique_ptr<PlatformWindow>(std::make_unique<HeadlessPlatformWindow>(size, scale_));
}

void HeadlessBackend::run(App& app) {
    if (real_time_) {
        run_real_time(app);
        return;
    }
    stopped_ = false;
    // Repeats because `run_until_idle` gives up after 64 turns, perhaps with work left. Timers
    // still in the future do not keep this loop going: the clock would not reach them by itself.
    while (!stopped_) {
        run_until_idle(app);
        if (stopped_ || !app.has_pending_work()) {
            break;
        }
    }
}

void HeadlessBackend::run_real_time(App& app) {
    stopped_ = false;
    while (!stopped_) {
        // Looked at before any other work in each round, so an end request is taken even while the
        // app always has something pending.
        if (detail::take_end_request()) {
            // The same path as the SDL back end's.
            dispatch_terminate(app);
            continue;
        }
        run_until_idle(app);
        if (stopped_) break;
        if (app.has_pending_work()) continue;
        // A negative timeout lets poll wait without limit, which is right when no timer is set.
        int timeout_ms = -1;
        if (auto next = app.executor().next_deadline()) {
            // Rounded up: with 0.4 ms left, rounding down would give a timeout of 0 and spin until
            // the deadline.
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - system_clock_.now());
            // An overdue timer gives 0, and a far one at most a minute, after which the wait is
            // worked out again. The cap also keeps the value within an int.
            timeout_ms = static_cast<int>(std::clamp<long long>(wait.count(), 0, 60'000));
        }
        pollfd fd{wake_pipe_[0], POLLIN, 0};
        if (wake_pipe_[0] < 0) {
            // No pipe: poll the clock in short sleeps rather than spin.
            ::poll(nullptr, 0, timeout_ms < 0 ? 50 : std::min(timeout_ms, 50));
            continue;
        }
        if (::poll(&fd, 1, timeout_ms) > 0) {
            char buffer[64];
            // Empties the pipe, so many wake-ups cost one round; bytes left behind would make the
            // next poll return at once.
            while (::read(wake_pipe_[0], buffer, sizeof buffer) > 0) {
            }
        }
    }
}

void HeadlessBackend::run_until_idle(App& app) {
    // Bounded, so a view that asks for a frame from every frame cannot hang a test.
    for (int i = 0; i < 64; ++i) {
        // Taken out before they run, so answers requested by these callbacks wait for the next
        // round. The clear is needed because a moved-from vector has no specified content.
        auto answers = std::move(services_.pending_answers);
        services_.pending_answers.clear();
        for (auto& a : answers) {
            app.spawn(std::move(a));
        }
        bool due_timer = false;
        // Compares with the back end's own clock, so in the default mode a timer falls due only
        // through `advance`.
        if (auto next = app.executor().next_deadline(); next && *next <= clock().now()) {
            due_timer = true;
        }
        if (!app.has_pending_work() && !due_timer && services_.pending_answers.empty()) {
            return;
        }
        app.run_turn();
        if (stopped_) {
            return;
        }
    }
}

// Settles first, so work already waiting runs at the old time. Time then moves in steps, giving
// timers and frames in between their turn: 40 ms in steps of 16 goes 16, 16, 8. `step` must be
// positive, or `by` never shrinks.
void HeadlessBackend::advance(App& app, std::chrono::milliseconds by, std::chrono::milliseconds step) {
    run_until_idle(app);
    while (by.count() > 0) {
        auto d = std::min(by, step);
        clock_.advance(d);
        by -= d;
        // Run without asking whether anything is pending, since `run_until_idle` may return
        // without a single turn.
        app.run_turn();  // timers that fell due and animation frames
        run_until_idle(app);
    }
}

TestWindow::TestWindow(App& app, HeadlessBackend& backend, WindowHandle handle)
    : app_(app), backend_(backend), handle_(handle) {}

// Looked up anew each time, because any event may close the window; don't keep the reference
// across a run of the loop.
Window& TestWindow::window() {
    Window* w = app_.window(handle_);
    if (!w) {
        throw std::logic_error("the test window is closed");
    }
    return *w;
}

std::vector<ElementInfo> TestWindow::find(const std::vector<ElementId>& id_path) {
    return window().find_elements(id_path);
}

// Demands exactly one match, so a test fails on a missing element and on an ambiguous path alike.
// The message names only the last id of the path.
ElementInfo TestWindow::element(const std::vector<ElementId>& id_path) {
    auto found = find(id_path);
    if (found.size() != 1) {
        std::string name = id_path.empty() ? std::string("?") : id_path.back().name;
        throw std::logic_error("expected one element \"" + name + "\", found " +
                               std::to_string(found.size()));
    }
    return found.front();
}

std::vector<ElementInfo> TestWindow::find_text(std::string_view text) {
    return window().find_text_elements(text, true);
}

// Differs from `find_text` only in the flag, which asks for a whole match there and a part here.
std::vector<ElementInfo> TestWindow::find_text_containing(std::string_view fragment) {
    return window().find_text_elements(fragment, false);
}

ElementInfo TestWindow::element_with_text(std::string_view text) {
    auto found = find_text(text);
    if (found.size() != 1) {
        throw std::logic_error("expected one element with the text \"" + std::string(text) + "\", found " +
                               std::to_string(found.size()));
    }
    return found.front();
}

Point TestWindow::center_of(const std::vector<ElementId>& id_path) {
    return element(id_path).bounds.center();
}

void TestWindow::run_until_idle() {
    backend_.run_until_idle(app_);
}

void TestWindow::mouse_down(Point at, MouseButton button, Modifiers modifiers) {
    window().handle_mouse_down(button, at, modifiers);
    run_until_idle();
}

void TestWindow::mouse_up(Point at, MouseButton button, Modifiers modifiers) {
    window().handle_mouse_up(button, at, modifiers);
    run_until_idle();
}

void TestWindow::mouse_move(Point to, PressedButtons pressed, Modifiers modifiers) {
    window().handle_mouse_move(to, pressed, modifiers);
    run_until_idle();
}

// Moves the pointer there first, as a real mouse would, so hover effects are settled before the
// press. The move carries no modifiers, even if the click does.
void TestWindow::click(Point at, MouseButton button, Modifiers modifiers) {
    mouse_move(at);
    mouse_down(at, button, modifiers);
    mouse_up(at, button, modifiers);
}

// The centre is worked out once, before the move; an element that shifts on hover is not followed.
void TestWindow::click(const std::vector<ElementId>& id_path, MouseButton button) {
    click(center_of(id_path), button);
}

void TestWindow::hover(const std::vector<ElementId>& id_path) {
    mouse_move(center_of(id_path));
}

void TestWindow::scroll_wheel(Point at, Point delta, ScrollUnit unit, Modifiers modifiers) {
    window().handle_scroll_wheel(at, delta, unit, modifiers);
    run_until_idle();
}

// Sends the press only, with the text that `Keystroke::parse` derives. `type_text` takes the
// separate path of text input.
void TestWindow::key_down(const std::string& keystroke) {
    window().handle_key_down(Keystroke::parse(keystroke));
    run_until_idle();
}

void TestWindow::type_text(const std::string& text) {
    window().handle_text_input(text);
    run_until_idle();
}

void TestWindow::compose_text(const std::string& text, std::optional<Utf16Range> marked_selection) {
    window().handle_composition(text, marked_selection);
    run_until_idle();
}

void TestWindow::drag(Point from, Point to) {
    mouse_move(from);
    mouse_down(from);
    PressedButtons left;
    left.left = true;
    const int steps = 4;
    // Goes in four equal moves with the left button held, so code that follows a drag sees points
    // on the way: from 0 to 100 they are 25, 50, 75 and 100. The last is the target itself, where
    // the button is released.
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / steps;
        mouse_move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, left);
    }
    mouse_up(to);
}

void TestWindow::drag(const std::vector<ElementId>& from, const std::vector<ElementId>& to) {
    // Both centres are measured before the press, so a layout that changes during the drag does
    // not move the target.
    drag(center_of(from), center_of(to));
}

void TestWindow::advance_clock(std::chrono::milliseconds by) {
    backend_.advance(app_, by);
}

void TestWindow::resize(Size size) {
    window().handle_resize(size);
    run_until_idle();
}

void TestWindow::set_scale_factor(float scale) {
    Window& w = window();
    // The cast holds because `HeadlessBackend::open_window` makes no other kind of window.
    static_cast<HeadlessPlatformWindow*>(w.platform_window())->set_scale_factor(scale);
    // Sends the unchanged size again, so the window handles the new scale through its resize path.
    w.handle_resize(w.viewport_size());
    run_until_idle();
}

std::vector<PixelRect> TestWindow::repaint() {
    Window& w = window();
    auto* platform = static_cast<HeadlessPlatformWindow*>(w.platform_window());
    return platform->raster().update(w.scene(), w.viewport_size(), platform->scale_factor());
}

Pixmap TestWindow::pixels() {
    // Brings the raster up to the current scene first. This counts as a repaint, so a later
    // `repaint` starts from here.
    repaint();
    auto* platform = static_cast<HeadlessPlatformWindow*>(window().platform_window());
    return platform->raster().pixmap();
}

vantorel_core::Status TestWindow::write_png(const std::string& path) {
    // Qualified because the member of the same name would hide the free function.
    return platform::ui::write_png(pixels(), path);
}

}  // namespace platform::ui
