// A frame of a pane's timeline whose last message holds 30,000 tool rows (an agent's run of 15,000 tool
// calls, each with its output), in a headless 1440 × 900 window, after a key typed in the composer. Target,
// on one core: at most 16 ms (the figure is the mean time per frame); `rows_built` is how many of the
// message's rows the frame built, which must stay near what fits in view.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "../support/bench_window.hpp"
#include "platform/ui/list.hpp"
#include "state/root_view.hpp"
#include "timeline/timeline_item.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::shell::RootView;
using vantorel_core::ChatRole;

constexpr int kToolCalls = 15'000;  // a call and its output: two rows each

std::string tool_run() {
    std::string text = "Working through the files.\n\n";
    for (int i = 0; i < kToolCalls; ++i)
        text += "🔧 bash\n⟦tool_out⟧checked file_" + std::to_string(i) + ".c⟦/tool_out⟧\n";
    return text + "Done.\n";
}

void BM_KeyFrameBesideThirtyThousandToolRows(benchmark::State& state) {
    bench_support::BenchFolder dir;
    std::filesystem::current_path(dir / "home");
    auto services = bench_support::offline_window_services();
    services.start_thread = [](std::function<void()>) {};
    vantorel::shell::install_window_services(services);
    ui::ListState list{0, ui::ListAlignment::Bottom, vantorel::shell::kPaneListOverdraw};
    bench_support::RootWindow win;
    win.open({1440, 900}, [&](RootView& root, ui::Window& w, ui::Context<RootView>& cx) {
        w.set_rem_size(root.font_size);
        if (list.item_count() != root.messages.size()) {
            list.reset(root.messages.size());
            list.scroll_to_end();
        }
        return ui::div().size_full().child(
            ui::list(list, vantorel::conversation::timeline_item_renderer(cx.weak_entity(), std::nullopt)).size_full());
    });
    win.root().update([](RootView& v, ui::Context<RootView>& cx) {
        v.messages = {{ChatRole::User, "Check every file."}, {ChatRole::Assistant, tool_run()}};
        cx.notify();
    });
    win.settle();
    std::string typed;
    for (auto _ : state) {
        typed += 'a';
        win.root().update([&](RootView& v, ui::Context<RootView>& cx) {
            v.set_input(typed);
            cx.notify();
        });
        win.frame();
    }
    std::size_t rows_built = 0;
    win.root().update([&](RootView& v, ui::Context<RootView>&) {
        for (const auto& [key, shown] : v.segment_lists) rows_built += shown.state.rendered_item_count();
    });
    state.counters["rows_built"] = static_cast<double>(rows_built);
}
BENCHMARK(BM_KeyFrameBesideThirtyThousandToolRows)->Unit(benchmark::kMillisecond);

}  // namespace
