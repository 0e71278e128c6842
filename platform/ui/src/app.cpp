/*
 * Drives the application: queued tasks and timers, batched change notifications, the set of open
 * windows, named actions and key bindings, and an orderly quit. One turn runs the ready tasks and
 * due timers inside an update, flushes notifications and deferred work when that update ends,
 * draws the windows that need a frame, and drops the closed ones last. Updates nest through a
 * shared depth counter and only the outermost end flushes, so each begin_update needs its
 * end_update. Until a turn drops them, closed windows stay in the list and lookups skip them.
 */
#include "platform/ui/app.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace platform::ui {

namespace detail {
void begin_update(App& app) {
    app.begin_update();
}
void end_update(App& app) {
    app.end_update();
}
void notify(App& app, std::uint64_t entity_id) {
    app.notify(entity_id);
}
std::uint64_t next_entity_id(App& app) {
    return app.allocate_entity_id();
}
void reentered_update(const std::type_info& type) {
    int status = 0;
    // The demangler returns a malloc'd buffer, hence free as the deleter; if it fails, the message
    // falls back to the raw type name.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      &std::free);
    std::fprintf(stderr, "fatal: update of entity %s started while the same entity is being updated\n",
                 status == 0 && name ? name.get() : type.name());
    std::fflush(stderr);
    std::abort();
}
}  // namespace detail

void Executor::spawn(std::function<void()> task) {
    tasks_.push_back(std::move(task));
}

TimerId Executor::set_timeout(std::chrono::milliseconds delay, std::function<void()> task) {
    TimerId id = next_timer_++;
    timers_[id] = {clock_.now() + delay, std::move(task)};
    return id;
}

void Executor::cancel(TimerId id) {
    timers_.erase(id);
}

bool Executor::run_ready() {
    bool ran = false;
    // Taking the queue out first lets a task spawn others: they land in the emptied tasks_ and
    // wait for the next turn instead of growing the vector being walked.
    std::vector<std::function<void()>> tasks = std::move(tasks_);
    tasks_.clear();
    for (auto& t : tasks) {
        t();
        ran = true;
    }
    // Read after the tasks have run, so a zero-delay timer set by one of them can fall due in this
    // same turn.
    Instant now = clock_.now();
    // Timers run in the order they fall due; one that a timer sets for "now" waits for the next turn.
    std::vector<std::pair<Instant, TimerId>> due;
    for (const auto& [id, timer] : timers_) {
        if (timer.due <= now) {
            due.emplace_back(timer.due, id);
        }
    }
    // Pairs sort by due time, then by id: of two timers due at the same instant, the one set first
    // runs first.
    std::sort(due.begin(), due.end());
    for (const auto& [when, id] : due) {
        // Looked up again by id, since a task run earlier in this loop may have cancelled the
        // timer.
        auto it = timers_.find(id);
        if (it == timers_.end()) {
            continue;
        }
        auto task = std::move(it->second.task);
        timers_.erase(it);
        task();
        ran = true;
    }
    return ran;
}

std::optional<Instant> Executor::next_deadline() const {
    std::optional<Instant> next;
    for (const auto& [id, timer] : timers_) {
        if (!next || timer.due < *next) {
            next = timer.due;
        }
    }
    return next;
}

App::App(std::shared_ptr<Backend> backend) : backend_(std::move(backend)), executor_(backend_->clock()) {}

App::~App() {
    // Windows hold a reference to the App, so they go while its other members still exist.
    windows_.clear();
}

void App::run(std::function<void(App&)> on_launch) {
    spawn([this, on_launch = std::move(on_launch)] { on_launch(*this); });
    backend_->run(*this);
}

namespace {

// A thread that runs `exit_now` unless it is ended first, `limit` after it starts.
class TeardownBound {
  public:
    TeardownBound(std::chrono::milliseconds limit, std::function<void()> exit_now)
        : thread_([this, limit, exit_now = std::move(exit_now)] {
              std::unique_lock lock(mutex_);
              // The predicate keeps a spurious wake-up from counting as the end. exit_now runs on
              // this thread with mutex_ held, so if it returns, the destructor has waited for it.
              if (!over_.wait_for(lock, limit, [this] { return done_; })) exit_now();
          }) {}
    ~TeardownBound() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        over_.notify_all();
        thread_.join();
    }
    TeardownBound(const TeardownBound&) = delete;
    TeardownBound& operator=(const TeardownBound&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable over_;
    bool done_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace

void App::quit() {
    if (quitting_) {
        return;
    }
    quitting_ = true;
    // Moved out so that a callback may call on_quit without disturbing the loop; what it adds is
    // not run by this quit.
    auto callbacks = std::move(quit_callbacks_);
    for (auto& cb : callbacks) {
        cb(*this);
    }
    std::optional<TeardownBound> bound;
    // Started after the quit callbacks, so their time does not count against the limit; it covers
    // closing the windows and stopping the back end, and ends when this function returns.
    if (teardown_exit_) bound.emplace(teardown_limit_, teardown_exit_);
    for (auto& w : windows_) {
        w->close();
    }
    backend_->stop();
}

void App::bound_teardown(std::chrono::milliseconds limit, std::function<void()> exit_now) {
    teardown_limit_ = limit;
    teardown_exit_ = std::move(exit_now);
}

void App::on_quit(std::function<void(App&)> callback) {
    quit_callbacks_.push_back(std::move(callback));
}

vantorel_core::Result<WindowHandle> App::open_window(const WindowOptions& options,
                                                     std::function<AnyView(Window&, App&)> build_root) {
    WindowOptions resolved = options;
    if (!resolved.bounds && !resolved.maximized) {
        // On a 1920 × 1080 display at the origin this gives 1440 × 900 at (240, 90); a 1280 × 800
        // display is filled from its origin.
        Bounds display = backend_->services().primary_display_bounds().value_or(Bounds{{0, 0}, {1440, 900}});
        Size size{std::min(1440.0f, display.size.width), std::min(900.0f, display.size.height)};
        resolved.bounds = Bounds{{display.left() + (display.size.width - size.width) / 2,
                                  display.top() + (display.size.height - size.height) / 2},
                                 size};
    }
    auto window = std::make_unique<Window>(*this, next_window_id_++);
    auto platform_window = backend_->open_window(resolved, *window);
    if (!platform_window) {
        return platform_window.error();
    }
    window->attach(std::move(*platform_window));
    window->set_close_action(options.close_action);
    Window* w = window.get();
    // Registered and made active before its root is built, so build_root can already find the
    // window through the App. `w` stays valid if windows_ grows, because the vector holds
    // pointers.
    windows_.push_back(std::move(window));
    active_window_ = w->window_id();
    begin_update();
    w->set_root(build_root(*w, *this));
    end_update();
    w->draw();
    return WindowHandle(w->window_id());
}

Window* App::window(WindowHandle handle) {
    for (auto& w : windows_) {
        if (w->window_id() == handle.id() && !w->is_closed()) {
            return w.get();
        }
    }
    return nullptr;
}

std::vector<Window*> App::windows() {
    std::vector<Window*> out;
    for (auto& w : windows_) {
        if (!w->is_closed()) {
            out.push_back(w.get());
        }
    }
    return out;
}

std::size_t App::window_count() const {
    return static_cast<std::size_t>(
        std::count_if(windows_.begin(), windows_.end(), [](const auto& w) { return !w->is_closed(); }));
}

Window* App::active_window() {
    if (Window* w = window(WindowHandle(active_window_))) {
        return w;
    }
    // The active window is gone or closed: fall back to the most recently opened one still open,
    // as windows_ keeps opening order.
    auto open = windows();
    return open.empty() ? nullptr : open.back();
}

// Unlike notify, this does not flush outside an update; the task waits for the next flush.
void App::defer(std::function<void()> task) {
    deferred_.push_back(std::move(task));
}

void App::wake() {
    backend_->wake();
}

void App::on_action(std::string name, std::function<void(App&)> handler) {
    actions_.emplace_back(std::move(name), std::move(handler));
}

// The first handler registered under a name wins; later ones with the same name are not reached.
bool App::dispatch_app_action(std::string_view name) {
    for (auto& [n, fn] : actions_) {
        if (n == name) {
            fn(*this);
            return true;
        }
    }
    return false;
}

void App::bind_key(std::string keystroke, std::string action) {
    key_bindings_.emplace_back(Keystroke::parse(keystroke), std::move(action));
}

// The first matching binding wins. The pointer refers into key_bindings_, so a later bind_key may
// invalidate it.
const std::string* App::action_for_key(const Keystroke& keystroke) const {
    for (const auto& [k, action] : key_bindings_) {
        if (k.key == keystroke.key && k.modifiers == keystroke.modifiers) {
            return &action;
        }
    }
    return nullptr;
}

Clock& App::clock() {
    return backend_->clock();
}
PlatformServices& App::services() {
    return backend_->services();
}

void App::begin_update() {
    ++update_depth_;
}

void App::end_update() {
    if (--update_depth_ == 0) {
        flush_effects();
    }
}

void App::notify(std::uint64_t entity_id) {
    pending_notifies_.push_back(entity_id);
    if (update_depth_ == 0) {
        flush_effects();
    }
}

void App::flush_effects() {
    ++update_depth_;  // effects that update entities flush with this round
    // Repeats until nothing is queued, because deferred tasks may notify or defer again; those
    // land in the next round. Several notifications in one round count once per open window,
    // whichever entities sent them.
    while (!pending_notifies_.empty() || !deferred_.empty()) {
        if (!pending_notifies_.empty()) {
            pending_notifies_.clear();
            for (auto& w : windows_) {
                if (!w->is_closed()) {
                    w->count_notify();
                }
            }
        }
        auto deferred = std::move(deferred_);
        deferred_.clear();
        for (auto& d : deferred) {
            d();
        }
    }
    --update_depth_;
}

void App::run_turn() {
    begin_update();
    executor_.run_ready();
    end_update();
    if (!deferred_.empty()) {
        begin_update();
        end_update();
    }
    for (auto& w : windows_) {
        if (w->needs_frame()) {
            w->draw_pending();
        }
    }
    // Removal waits until tasks and drawing are over, so a window closed from its own code is not
    // destroyed underneath it.
    windows_.erase(
        std::remove_if(windows_.begin(), windows_.end(), [](const auto& w) { return w->is_closed(); }),
        windows_.end());
}

bool App::has_pending_work() const {
    if (executor_.has_ready_tasks() || !deferred_.empty()) {
        return true;
    }
    for (const auto& w : windows_) {
        // needs_redraw rather than needs_frame: a running animation alone does not count as
        // pending work.
        if (w->needs_redraw()) {
            return true;
        }
    }
    return false;
}

}  // namespace platform::ui
