// The window's update loop: a task on the UI executor that runs one update step, then waits 50 ms, for as
// long as the view lives. The wait starts after the step, so a slow step never piles up timers.

#include <chrono>
#include <memory>

#include "platform/ui/app.hpp"
#include "state/root_view.hpp"

namespace vantorel::shell {

namespace {

constexpr std::chrono::milliseconds kStepInterval{50};

void arm_next_step(platform::ui::App& app, platform::ui::WeakEntity<RootView> view, RefreshStep step) {
    app.set_timeout(kStepInterval, [&app, view = std::move(view), step = std::move(step)]() mutable {
        // The task ends at the first wake-up after the view is gone: nothing re-arms the timer.
        if (!view.update([&](RootView& root, platform::ui::Context<RootView>& cx) { step(root, cx); })) return;
        arm_next_step(app, std::move(view), std::move(step));
    });
}

}  // namespace

void spawn_ui_refresh_loop(platform::ui::App& app, platform::ui::WeakEntity<RootView> view, RefreshStep step) {
    arm_next_step(app, std::move(view), std::move(step));
}

}  // namespace vantorel::shell
