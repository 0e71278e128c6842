// A card typed in the planner must reach "workspace.json" within about a second while coding agents write
// the planner too. Measured: the time from Enter in the window's planner input to the card being in the
// file, beside four of the program's own `--mcp-serve` agents each adding a card every 20 ms and one more
// moving a card every 20 ms, the window's update step running every 50 ms as its loop does. Reported per
// card typed: the mean and the largest delay. Target: under 1 s for every card.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "../support/bench_window.hpp"
#include "state/root_view.hpp"
#include "testing/planner_agents.hpp"
#include "vantorel_core/planner/workspace_store.hpp"

namespace {

namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;
using vantorel::shell::RootView;

constexpr auto kStepInterval = std::chrono::milliseconds(50);

bool file_has_card(const std::filesystem::path& path, const std::string& title) {
    const std::optional<vantorel_core::WorkspaceStore> store = vantorel_core::load_workspace_store(path);
    if (!store) return false;
    for (const auto& column : store->kanban.columns)
        for (const auto& card : column.cards)
            if (card.title == title) return true;
    return false;
}

constexpr int kAdders = 4;

// How many of the adding agents have a card in the file ("agent<k>-<i>"), and how many cards they have.
struct AgentCards {
    int agents = 0;
    std::size_t cards = 0;
};
AgentCards agent_cards(const std::filesystem::path& path) {
    AgentCards out;
    const std::optional<vantorel_core::WorkspaceStore> store = vantorel_core::load_workspace_store(path);
    if (!store) return out;
    bool seen[kAdders] = {};
    for (const auto& column : store->kanban.columns)
        for (const auto& card : column.cards)
            for (int agent = 0; agent < kAdders; ++agent)
                if (card.title.starts_with("agent" + std::to_string(agent) + "-")) {
                    seen[agent] = true;
                    ++out.cards;
                }
    for (const bool agent_seen : seen) out.agents += agent_seen ? 1 : 0;
    return out;
}

void BM_PlannerEnterToFileBesideFourAgents(benchmark::State& state) {
    bench_support::BenchFolder folder;
    vantorel::shell::install_window_services(bench_support::offline_window_services());
    bench_support::RootWindow win;
    win.open({1440, 900}, [](RootView&, ui::Window&, ui::Context<RootView>&) { return ui::div(); });
    ui::Entity<RootView>& root = win.root();
    std::filesystem::path workspace;
    root.update([&](RootView& view, ui::Context<RootView>&) {
        view.warmup_frames = 0;
        view.show_workbench = false;
        view.workspace_tab = vantorel_core::WorkspaceTab::Kanban;
        workspace = view.workspace_path;
    });
    auto step = [&] {
        win.backend().fake_clock().advance(kStepInterval);
        root.update([](RootView& view, ui::Context<RootView>& cx) { vantorel::shell::pump_events(view, cx); });
    };

    testing_support::PlannerAgents agents({VANTOREL_EXECUTABLE, kAdders, true, std::chrono::milliseconds(20), 100000});
    // Every agent is writing before the first card is typed: a loaded machine starts them slowly.
    const Clock::time_point started = Clock::now();
    while (agent_cards(workspace).agents < kAdders) {
        step();
        std::this_thread::sleep_for(kStepInterval);
        if (Clock::now() - started > std::chrono::seconds(60)) {
            state.SkipWithError("the agents did not all write within 60 s");
            return;
        }
    }
    const std::size_t agent_cards_before = agent_cards(workspace).cards;

    double total_ms = 0, largest_ms = 0;
    int cards = 0;
    for (auto _ : state) {
        const std::string title = "typed" + std::to_string(cards);
        root.update([&](RootView& view, ui::Context<RootView>&) {
            view.set_input(title);
            view.add_workspace_item();
        });
        const Clock::time_point entered = Clock::now();
        Clock::time_point next_step = entered;
        while (!file_has_card(workspace, title)) {
            if (Clock::now() >= next_step) {
                step();
                next_step += kStepInterval;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (Clock::now() - entered > std::chrono::seconds(60)) {
                state.SkipWithError("a typed card did not reach the file within 60 s");
                return;
            }
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - entered).count();
        state.SetIterationTime(ms / 1000.0);
        total_ms += ms;
        largest_ms = std::max(largest_ms, ms);
        ++cards;
    }
    state.counters["mean_ms"] = cards > 0 ? total_ms / cards : 0;
    state.counters["max_ms"] = largest_ms;
    // The cards the agents added while the window's cards were typed: the delays were measured beside them.
    state.counters["agent_cards_meanwhile"] = static_cast<double>(agent_cards(workspace).cards - agent_cards_before);
}

}  // namespace

BENCHMARK(BM_PlannerEnterToFileBesideFourAgents)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
