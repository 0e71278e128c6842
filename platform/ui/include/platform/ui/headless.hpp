#pragma once
// The headless back end: windows without a display, for tests and screenshots, with fakes for every platform
// service, a controllable clock and a driver that injects input and reads the last frame.

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/app.hpp"
#include "platform/ui/backend.hpp"
#include "platform/ui/paint.hpp"
#include "platform/ui/services.hpp"

namespace platform::ui {

class FakeClock : public Clock {
  public:
    Instant now() const override { return now_; }
    void advance(std::chrono::milliseconds by) { now_ += by; }

  private:
    Instant now_ = Instant{} + std::chrono::hours(1);
};

class FakeServices : public PlatformServices {
  public:
    std::vector<Bounds> displays{{{0, 0}, {1920, 1080}}};  // empty: no display
    std::optional<std::string> clipboard;
    // When set, reading and writing the clipboard fail with this reason and leave it as it is.
    std::optional<std::string> clipboard_failure;
    std::deque<std::optional<std::string>> folder_answers;  // scripted answers, in order; none: cancelled
    std::vector<FolderPickerRequest> folder_requests;
    std::vector<std::string> opened_urls, revealed_paths, trashed_paths;
    // When set, move_to_trash records the path and then fails with this message.
    std::optional<std::string> trash_failure;
    // When set, open_url and reveal_path record the target and then fail with this reason, on a later turn
    // of the loop.
    std::optional<std::string> open_failure;
    std::vector<std::pair<std::string, std::string>> notifications;
    int sounds = 0, activations = 0;
    std::vector<Menu> menus;

    std::optional<Bounds> primary_display_bounds() override;
    vantorel_core::Result<std::optional<std::string>> read_clipboard() override;
    vantorel_core::Status write_clipboard(const std::string& text) override;
    void pick_folder(const FolderPickerRequest& request,
                     std::function<void(std::optional<std::string>)> answer) override;
    void open_url(const std::string& url, std::function<void(std::string)> failed) override;
    void reveal_path(const std::string& path, std::function<void(std::string)> failed) override;
    vantorel_core::Status move_to_trash(const std::string& path) override;
    void show_notification(const std::string& title, const std::string& body) override {
        notifications.emplace_back(title, body);
    }
    void play_system_sound() override { ++sounds; }
    void activate_application() override { ++activations; }
    void set_menus(std::vector<Menu> m) override { menus = std::move(m); }

    // The picker's answer arrives on a later loop turn, like a real dialog's.
    std::vector<std::function<void()>> pending_answers;
};

class HeadlessPlatformWindow;

// Selects the headless back end's mode for a running program rather than a test.
struct RealTime {};

class HeadlessBackend : public Backend {
  public:
    HeadlessBackend();
    // For a running program: the system clock; `run` sleeps until the next timer, a `wake()` or a signal and
    // returns only after quit(); every signal that asks the program to end (end_signals.hpp) goes to
    // `dispatch_terminate`. One per process.
    explicit HeadlessBackend(RealTime);
    ~HeadlessBackend() override;

    FakeClock& fake_clock() { return clock_; }
    FakeServices& fake_services() { return services_; }
    // The next `count` open_window calls fail.
    void fail_next_window_opens(int count) { failing_opens_ = count; }
    const std::vector<WindowOptions>& opened_window_options() const { return opened_; }
    // The device scale of the windows opened from now on, as a desktop of that density gives it (1: one
    // device pixel per logical pixel).
    void set_scale_factor(float scale) { scale_ = scale; }

    vantorel_core::Result<std::unique_ptr<PlatformWindow>> open_window(const WindowOptions& options,
                                                                       Window& window) override;
    // Runs turns until nothing is left to do or quit() is called; timers in the future wait for advance().
    void run(App& app) override;
    void stop() override;
    void wake() override;
    Clock& clock() override;
    bool real_time() const { return real_time_; }
    PlatformServices& services() override { return services_; }

    // Runs loop turns while tasks are ready or a window needs a redraw (bounded).
    void run_until_idle(App& app);
    // Moves the fake clock forward in steps, running the loop (timers, animation frames) after each.
    void advance(App& app, std::chrono::milliseconds by,
                 std::chrono::milliseconds step = std::chrono::milliseconds(16));

  private:
    void run_real_time(App& app);

    FakeClock clock_;
    SystemClock system_clock_;
    FakeServices services_;
    int failing_opens_ = 0;
    float scale_ = 1;
    bool real_time_ = false;
    std::atomic<bool> stopped_{false};
    int wake_pipe_[2] = {-1, -1};  // real-time mode: wake() writes here
    std::vector<WindowOptions> opened_;
};

// Drives one window of a headless application the way a person would, and reads what it shows.
class TestWindow {
  public:
    TestWindow(App& app, HeadlessBackend& backend, WindowHandle handle);

    Window& window();
    // The element with this id (or this path of ids: earlier ones are ancestors). Fails the test helper's
    // contract when there is not exactly one: use find() for several.
    ElementInfo element(const std::vector<ElementId>& id_path);
    std::vector<ElementInfo> find(const std::vector<ElementId>& id_path);
    Point center_of(const std::vector<ElementId>& id_path);
    // Leaves by their text, for elements that carry no id (status items, prompt lines, a toast):
    // element_with_text wants exactly one leaf whose whole text is `text`; find_text lists them all;
    // find_text_containing lists the leaves whose text contains `fragment`.
    ElementInfo element_with_text(std::string_view text);
    std::vector<ElementInfo> find_text(std::string_view text);
    std::vector<ElementInfo> find_text_containing(std::string_view fragment);

    void mouse_down(Point at, MouseButton button = MouseButton::Left, Modifiers modifiers = {});
    void mouse_up(Point at, MouseButton button = MouseButton::Left, Modifiers modifiers = {});
    void mouse_move(Point to, PressedButtons pressed = {}, Modifiers modifiers = {});
    void click(Point at, MouseButton button = MouseButton::Left, Modifiers modifiers = {});
    void click(const std::vector<ElementId>& id_path, MouseButton button = MouseButton::Left);
    void hover(const std::vector<ElementId>& id_path);
    // A wheel turned by `delta` (x sideways, y up and down), with the modifiers held (Shift turns it sideways).
    void scroll_wheel(Point at, Point delta, ScrollUnit unit = ScrollUnit::Pixels, Modifiers modifiers = {});
    // "ctrl-a", "enter", "a": runs key-down listeners, then delivers the key's text unless suppressed.
    void key_down(const std::string& keystroke);
    void type_text(const std::string& text);
    void compose_text(const std::string& text, std::optional<Utf16Range> marked_selection);
    // Press on `from`, move past the drag threshold in steps, release on `to`.
    void drag(Point from, Point to);
    void drag(const std::vector<ElementId>& from, const std::vector<ElementId>& to);
    void advance_clock(std::chrono::milliseconds by);
    void resize(Size size);
    // The window is now on a screen of this device scale; its logical size stays.
    void set_scale_factor(float scale);

    void run_until_idle();
    // The window's picture, in device pixels, is kept from one call to the next: repaint brings it up to
    // the last frame, painting only what changed since the previous call, and gives the rectangles it painted.
    std::vector<PixelRect> repaint();
    Pixmap pixels();
    vantorel_core::Status write_png(const std::string& path);

  private:
    App& app_;
    HeadlessBackend& backend_;
    WindowHandle handle_;
};

}  // namespace platform::ui
