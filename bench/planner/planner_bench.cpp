// Frames of planner tabs holding 100,000 items: the kanban board (all cards in its first column, the other
// two columns a few), the todo list and the calendar with all events in today's month. Target: a frame
// under 16 ms, the lists building only the rows in view.
//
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
#include "planner/workspace_view.hpp"
#include "state/today_local.hpp"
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

constexpr std::size_t kBigPlanner = 100'000;

// A window whose root is the planner view alone, on a tab of a store of 100,000 items, drawn frame after
// frame with nothing changed in between (the steady frame a user scrolling or hovering sees).
void run_planner_frames(benchmark::State& state, vantorel_core::WorkspaceTab tab) {
    bench_support::BenchFolder folder;
    vantorel::shell::install_window_services(bench_support::offline_window_services());
    bench_support::RootWindow win;
    win.open({1280, 800}, [](RootView& v, ui::Window& w, ui::Context<RootView>& cx) {
        return ui::div().size_full().flex().flex_col().child(vantorel::planner::render_workspace_view(v, w, cx));
    });
    const vantorel_core::Date today = vantorel::handlers::today_local();
    win.root().update([&](RootView& view, ui::Context<RootView>&) {
        view.show_workbench = false;
        view.workspace_tabs = {tab};
        view.workspace_tab = tab;
        std::lock_guard lock(view.workspace->mutex);
        vantorel_core::WorkspaceStore& store = view.workspace->store;
        store = vantorel_core::WorkspaceStore{};
        for (std::size_t i = 0; i < kBigPlanner; ++i) {
            const std::string title = "card " + std::to_string(i) + " of the big board";
            store.kanban_add(i % 1000 == 0 ? 1 + i / 1000 % 2 : 0, title);
            store.todos.push_back({"todo " + std::to_string(i), i % 7 == 0, std::nullopt, std::nullopt,
                                   static_cast<std::uint8_t>(i % 4)});
            store.events.push_back({vantorel_core::format_date({today.year, today.month, 1 + static_cast<std::uint32_t>(i % 28)}),
                                    std::nullopt, "event " + std::to_string(i), std::nullopt});
        }
        // What the file holds too, so no write is handed while frames are measured.
        view.workspace_saved = store;
    });
    win.settle();
    for (auto _ : state) win.frame();
    const auto& lists = win.root().read().planner_lists;
    std::size_t built = 0;
    switch (tab) {
        case vantorel_core::WorkspaceTab::Kanban:
            for (const auto& column : lists.kanban_columns) built += column.state.rendered_item_count();
            break;
        case vantorel_core::WorkspaceTab::Todo: built = lists.todos.state.rendered_item_count(); break;
        default: built = lists.calendar.state.rendered_item_count(); break;
    }
    state.counters["rows_built"] = static_cast<double>(built);
}

void BM_PlannerBoardOf100000Cards(benchmark::State& state) { run_planner_frames(state, vantorel_core::WorkspaceTab::Kanban); }
BENCHMARK(BM_PlannerBoardOf100000Cards)->Unit(benchmark::kMillisecond);

void BM_PlannerTodosOf100000(benchmark::State& state) { run_planner_frames(state, vantorel_core::WorkspaceTab::Todo); }
BENCHMARK(BM_PlannerTodosOf100000)->Unit(benchmark::kMillisecond);

void BM_PlannerCalendarOf100000Events(benchmark::State& state) {
    run_planner_frames(state, vantorel_core::WorkspaceTab::Calendar);
}
BENCHMARK(BM_PlannerCalendarOf100000Events)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
