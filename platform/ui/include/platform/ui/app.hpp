#pragma once
// The application object: entities, windows, the main-thread executor with timers, named actions and services.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "platform/ui/backend.hpp"
#include "platform/ui/entity.hpp"
#include "platform/ui/services.hpp"
#include "platform/ui/window.hpp"

namespace platform::ui {

using TimerId = std::uint64_t;

// Tasks and one-shot timers on the UI thread, run by the loop the back end owns.
class Executor {
public:
    explicit Executor(Clock& clock) : clock_(clock) {}
    void spawn(std::function<void()> task);
    TimerId set_timeout(std::chrono::milliseconds delay, std::function<void()> task);
    void cancel(TimerId id);
    // Runs queued tasks and due timers once; true when something ran.
    bool run_ready();
    std::optional<Instant> next_deadline() const;
    bool has_ready_tasks() const { return !tasks_.empty(); }

private:
    Clock& clock_;
    std::vector<std::function<void()>> tasks_;
    struct Timer {
        Instant due;
        std::function<void()> task;
    };
    std::map<TimerId, Timer> timers_;
    TimerId next_timer_ = 1;
};

class WindowHandle {
public:
    WindowHandle() = default;
    explicit WindowHandle(std::uint64_t id) : id_(id) {}
    std::uint64_t id() const { return id_; }

private:
    std::uint64_t id_ = 0;
};

class App {
public:
    explicit App(std::shared_ptr<Backend> backend);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs on_launch, then the back end's loop until quit().
    void run(std::function<void(App&)> on_launch);
    // Runs the quit callbacks (the saving), then closes every window and ends the loop.
    void quit();
    void on_quit(std::function<void(App&)> callback);
    bool quitting() const { return quitting_; }
    // Puts a bound on the windows' teardown in quit(), which waits on the display server: when it has not
    // finished `limit` after the quit callbacks, `exit_now` runs on a thread of its own and ends the process
    // without it. For the program, whose process ends with the loop; the quit callbacks are not bounded.
    void bound_teardown(std::chrono::milliseconds limit, std::function<void()> exit_now);

    template <class T, class... Args>
    Entity<T> new_entity(Args&&... args) {
        auto slot = std::make_shared<detail::EntitySlot<T>>(std::forward<Args>(args)...);
        slot->app = this;
        slot->id = next_entity_id_++;
        return Entity<T>(std::move(slot));
    }
    // A root view from an entity whose value has `Div render(Window&, Context<T>&)`.
    template <class T>
    AnyView view(const Entity<T>& entity) {
        return {[entity](Window& window) {
                    return entity.update([&](T& value, Context<T>& cx) { return value.render(window, cx); });
                },
                entity.entity_id()};
    }

    // Synchronous: the root view exists and the first frame is drawn before this returns.
    vantorel_core::Result<WindowHandle> open_window(const WindowOptions& options,
                                                   std::function<AnyView(Window&, App&)> build_root);
    Window* window(WindowHandle handle);
    std::vector<Window*> windows();
    std::size_t window_count() const;
    Window* active_window();
    // The back end reports which window has the keyboard focus; actions and menus go to it first.
    void set_active_window(WindowHandle handle) { active_window_ = handle.id(); }

    Executor& executor() { return executor_; }
    void spawn(std::function<void()> task) { executor_.spawn(std::move(task)); }
    TimerId set_timeout(std::chrono::milliseconds delay, std::function<void()> task) {
        return executor_.set_timeout(delay, std::move(task));
    }
    // Runs after the current update (or at the end of this loop turn).
    void defer(std::function<void()> task);
    // Thread safe: a worker asks for the next loop turn early.
    void wake();

    // Named actions ("vantorel::Quit"): app-wide handlers, run when no element on the focus path handles one.
    void on_action(std::string name, std::function<void(App&)> handler);
    bool dispatch_app_action(std::string_view name);
    // Key bindings: a keystroke as written ("ctrl-q") to an action name.
    void bind_key(std::string keystroke, std::string action);
    const std::string* action_for_key(const Keystroke& keystroke) const;

    Clock& clock();
    PlatformServices& services();
    Backend& backend() { return *backend_; }

    // One loop turn: tasks and due timers, deferred work, then a frame for every window that needs one.
    void run_turn();
    bool has_pending_work() const;

    // Used by entities.
    void begin_update();
    void end_update();
    void notify(std::uint64_t entity_id);
    std::uint64_t allocate_entity_id() { return next_entity_id_++; }

private:
    void flush_effects();

    std::shared_ptr<Backend> backend_;
    Executor executor_;
    std::vector<std::unique_ptr<Window>> windows_;
    std::uint64_t next_window_id_ = 1;
    std::uint64_t next_entity_id_ = 1;
    int update_depth_ = 0;
    std::vector<std::function<void()>> deferred_;
    std::vector<std::uint64_t> pending_notifies_;
    std::vector<std::function<void(App&)>> quit_callbacks_;
    std::chrono::milliseconds teardown_limit_{0};
    std::function<void()> teardown_exit_;
    std::vector<std::pair<std::string, std::function<void(App&)>>> actions_;
    std::vector<std::pair<Keystroke, std::string>> key_bindings_;
    bool quitting_ = false;
    std::uint64_t active_window_ = 0;
};

}  // namespace platform::ui
