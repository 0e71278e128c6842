// Frames of the right side panel in the headless back end. Targets, on one core: the Files tab showing a
// fully expanded tree of 2000 entries under 4 ms, building only the rows in view; the Review tab showing a
// 20,000-line diff side by side under 8 ms (one pairing pass per frame and the rows in view).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../support/bench_window.hpp"
#include "sidebar/side_panel.hpp"
#include "state/root_view.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::shell::RootView;

// A first window on throw-away folders whose root element is the side panel alone.
struct PanelWindow {
    bench_support::BenchFolder folder;
    bench_support::RootWindow win;
    ui::Entity<RootView>& root = win.root();

    PanelWindow() {
        // Nothing outside the process: no account service, no sampler, no update or version check.
        vantorel::shell::WindowServices services = bench_support::offline_window_services();
        vantorel::shell::install_window_services(std::move(services));

        win.open({300, 900}, [](RootView& v, ui::Window& w, ui::Context<RootView>& cx) {
            return ui::div().size_full().child(vantorel::sidebar::render_side_panel(v, w, cx));
        });
    }

    void frame() { win.frame(); }
};

void BM_FilesTabExpandedTree(benchmark::State& state) {
    PanelWindow w;
    w.root.update([](RootView& view, ui::Context<RootView>&) {
        view.side_panel_tab = 0;
        view.file_tree = {};
        // 40 folders of 49 files each: 2000 entries, every folder expanded.
        for (int d = 0; d < 40; ++d) {
            const std::string dir = "dir" + std::to_string(100 + d);
            view.file_tree.entries.push_back({dir, dir, 0, true});
            for (int f = 0; f < 49; ++f) {
                const std::string name = "file" + std::to_string(100 + f) + ".cpp";
                view.file_tree.entries.push_back({dir + "/" + name, name, 1, false});
            }
            view.file_tree.expanded.insert(dir);
        }
    });
    for (int i = 0; i < 3; ++i)
        w.frame();
    for (auto _ : state)
        w.frame();
    state.counters["rows_built"] = static_cast<double>(w.root.read().side_list_state.rendered_item_count());
}
BENCHMARK(BM_FilesTabExpandedTree)->Unit(benchmark::kMillisecond);

void BM_ReviewTabSplitDiff(benchmark::State& state) {
    PanelWindow w;
    w.root.update([](RootView& view, ui::Context<RootView>&) {
        view.side_panel_tab = 1;
        view.review_path = "src/generated/table.cpp";
        view.diff_split = true;
        view.review_diff.clear();
        for (int i = 0; i < 20'000; ++i) {
            using vantorel_core::DiffLineKind;
            const DiffLineKind kind = i % 500 == 0 ? DiffLineKind::HunkHeader
                                      : i % 7 == 1 ? DiffLineKind::Removed
                                      : i % 7 == 2 ? DiffLineKind::Added
                                                   : DiffLineKind::Context;
            view.review_diff.push_back({"    entry(" + std::to_string(i) + ", \"value of the row\"),", kind});
        }
    });
    for (int i = 0; i < 3; ++i)
        w.frame();
    for (auto _ : state)
        w.frame();
    state.counters["rows_built"] = static_cast<double>(w.root.read().diff_list_state.rendered_item_count());
}
BENCHMARK(BM_ReviewTabSplitDiff)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
