#pragma once
// An application on a real SDL window run on this (the main) thread while a script drives it from another
// thread, the way a person at the X server would; the script reaches the UI thread only through `ui_call`.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/app.hpp"
#include "platform/ui/sdl_backend.hpp"

namespace testing_support {

class LiveApp {
  public:
    explicit LiveApp(std::shared_ptr<platform::ui::SdlBackend> backend)
        : backend(std::move(backend)), app(this->backend) {}

    // Runs `fn` on the UI thread and gives its result. Called on the UI thread itself (a `wait_until`
    // condition that asks again), it runs `fn` at once: queued, it would wait for itself forever. A UI thread
    // that does not come to the call within two minutes is stuck; the run ends there with a message rather
    // than hanging until the test runner's time-out.
    template <class F>
    auto ui_call(F fn) -> decltype(fn()) {
        if (std::this_thread::get_id() == ui_thread_) return fn();
        using R = decltype(fn());
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
        auto result = task->get_future();
        {
            std::lock_guard lock(mutex_);
            calls_.push_back([task] { (*task)(); });
        }
        backend->wake();
        if (result.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
            std::fputs("LiveApp: the UI thread did not run a call within two minutes\n", stderr);
            std::abort();
        }
        return result.get();
    }

    // Waits (generously) until `condition`, run on the UI thread, holds; false when it never did.
    bool wait_until(const std::function<bool()>& condition) {
        for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             std::chrono::steady_clock::now() < deadline;) {
            if (ui_call(condition)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Who ends the application: the driver once the script is done, or the script itself (a key, a signal, a
    // lost display), after which the script calls ui_call no more.
    enum class Ending { AfterScript, ByScript };

    // Starts the application with `on_launch`, then runs `script` on its own thread and quits once it ends
    // (unless the script ends the application itself). A launch that quits already (its window did not
    // open) runs no script.
    void run(const std::function<void(platform::ui::App&)>& on_launch, const std::function<void(LiveApp&)>& script,
             Ending ending = Ending::AfterScript) {
        ui_thread_ = std::this_thread::get_id();
        app.run([&](platform::ui::App& a) {
            on_launch(a);
            if (a.quitting()) return;
            poll();
            driver_ = std::thread([this, script, ending] {
                script(*this);
                if (ending == Ending::ByScript) return;
                ui_call([this] {
                    app.quit();
                    return 0;
                });
            });
        });
        if (driver_.joinable()) driver_.join();
    }

    std::shared_ptr<platform::ui::SdlBackend> backend;
    platform::ui::App app;

  private:
    // The UI side of ui_call: a short timer that runs what the script asked for.
    void poll() {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard lock(mutex_);
            calls = std::exchange(calls_, {});
        }
        for (auto& call : calls) call();
        if (!app.quitting()) app.set_timeout(std::chrono::milliseconds(10), [this] { poll(); });
    }

    std::mutex mutex_;
    std::vector<std::function<void()>> calls_;
    std::thread driver_;
    std::thread::id ui_thread_;
};

}  // namespace testing_support
