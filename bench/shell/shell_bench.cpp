// The window's update step runs 20 times a second in every open window, so an idle step must be cheap and
// allocate nothing. Measured: one idle step of a window with four panes of 500 messages each, the fake
// clock moving 50 ms per step as the loop's timer does (so the planner file is looked at once per second).
// Target: under 20 µs on one core, no allocation.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "../support/allocation_counter.hpp"
#include "../support/bench_window.hpp"
#include "state/root_view.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::shell::RootView;

constexpr std::size_t kPanes = 4;
constexpr std::size_t kMessagesPerPane = 500;

std::vector<vantorel_core::ChatMessage> conversation() {
    std::vector<vantorel_core::ChatMessage> messages;
    for (std::size_t i = 0; i < kMessagesPerPane; ++i) {
        messages.push_back({i % 2 == 0 ? vantorel_core::ChatRole::User : vantorel_core::ChatRole::Assistant,
                            "message " + std::to_string(i) + " with a line of ordinary text in it"});
    }
    return messages;
}

// A first window on a throw-away configuration and data folder, with four idle built-in panes.
struct IdleWindow {
    bench_support::BenchFolder folder;
    bench_support::RootWindow win;
    ui::Entity<RootView>& root = win.root();

    IdleWindow() {
        // Nothing outside the process: no account service, no sampler, no update or version check.
        vantorel::shell::WindowServices services = bench_support::offline_window_services();
        // A fixed local time: the reminders' minute check stays settled for the whole run.
        services.local_time = [] { return vantorel::handlers::LocalTime{2026, 3, 5, 9, 0}; };
        vantorel::shell::install_window_services(std::move(services));

        win.open({1440, 900}, [](RootView&, ui::Window&, ui::Context<RootView>&) { return ui::div(); });
        root.update([&](RootView& view, ui::Context<RootView>&) {
            view.pane_roots.assign(kPanes, (folder / "project").string());
            view.ensure_pane_slots();
            view.messages = conversation();
            for (std::size_t pane = 1; pane < kPanes; ++pane)
                view.pane_messages[pane] = conversation();
            view.warmup_frames = 0;
            view.input_focused = false;
        });
    }

    void step() {
        win.backend().fake_clock().advance(std::chrono::milliseconds(50));
        root.update(
            [](RootView& view, ui::Context<RootView>& cx) { vantorel::shell::pump_events(view, cx); });
    }
};

void BM_IdleUpdateStepFourPanes(benchmark::State& state) {
    IdleWindow window;
    // The first steps settle what a new window does once (the first look at the file, the minute check).
    for (int i = 0; i < 40; ++i)
        window.step();
    std::size_t allocs = 0, steps = 0;
    for (auto _ : state) {
        const std::size_t before = bench_support::allocation_count();
        window.step();
        allocs += bench_support::allocation_count() - before;
        ++steps;
    }
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(steps);
}
BENCHMARK(BM_IdleUpdateStepFourPanes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
