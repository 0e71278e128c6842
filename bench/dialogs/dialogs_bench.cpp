// The file picker, per frame. Target, on one core: one frame of the open picker over a 2000-entry project
// tree after a typed character (matching the whole tree, 30 rows, layout and paint) under 2 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "../support/bench_window.hpp"
#include "dialogs/file_picker.hpp"
#include "file_tree/file_tree.hpp"
#include "state/root_view.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::shell::RootView;

constexpr std::size_t kEntries = 2000;

// 2000 entries: 40 folders of 49 files under src/, with names that share their letters.
file_tree::FileTree make_tree() {
    file_tree::FileTree tree;
    for (std::size_t folder = 0; tree.entries.size() < kEntries; ++folder) {
        const std::string dir = "src/module_" + std::to_string(folder);
        tree.entries.push_back({dir, "module_" + std::to_string(folder), 1, true});
        for (std::size_t file = 0; file < 49 && tree.entries.size() < kEntries; ++file) {
            const std::string name = "component_view_" + std::to_string(file) + ".rs";
            tree.entries.push_back({dir + "/" + name, name, 2, false});
        }
    }
    std::sort(tree.entries.begin(), tree.entries.end(),
              [](const file_tree::FileEntry& a, const file_tree::FileEntry& b) { return a.path < b.path; });
    return tree;
}

// A headless window on a real root view in temporary folders, drawing the picker while it is open.
struct Bench {
    bench_support::BenchFolder dir;
    bench_support::RootWindow win;
    ui::Entity<RootView>& root = win.root();
    ui::Window* window = nullptr;

    Bench() {
        std::filesystem::current_path(dir / "project");
        // Nothing outside the process: no account service, no sampler, no update or version check.
        vantorel::shell::install_window_services(bench_support::offline_window_services());
        win.open({1200, 800}, [](RootView& view, ui::Window& w, ui::Context<RootView>& cx) {
            w.set_rem_size(view.font_size);
            ui::Div frame = ui::div().size_full().relative_position();
            if (view.file_picker_open)
                frame = std::move(frame).child(vantorel::dialogs::render_file_picker(view, cx));
            return frame;
        });
        window = &win.window();
        root.update([](RootView& view, ui::Context<RootView>&) {
            view.file_tree = make_tree();
            view.file_picker_open = true;
            view.file_picker_query = "comp";
        });
        win.frame();
    }
};

void BM_FilePickerFrameAfterATypedCharacter(benchmark::State& state) {
    Bench bench;
    bool longer = false;
    for (auto _ : state) {
        // Alternate between two queries, so every frame matches anew and lays out different rows.
        longer = !longer;
        bench.root.update([&](RootView& view, ui::Context<RootView>&) {
            view.file_picker_query = longer ? "compv" : "comp";
            view.file_picker_selection = 0;
        });
        bench.window->refresh();
        bench.window->draw();
    }
}
BENCHMARK(BM_FilePickerFrameAfterATypedCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
