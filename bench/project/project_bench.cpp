// The window on a project the size of a kernel tree (a generated tree of some 83,000 entries shaped like
// one: 31 top-level entries, a wide Documentation/, drivers/net/ethernet/intel 4 levels down). Every
// figure is one frame on the UI thread, from the action to the drawn frame, with the work that grows
// with the project on worker threads. Targets, on one core: each frame at most 16 ms.
//   BM_OpenUnscannedFolder: opening drivers/net/ethernet/intel, which the scan did not reach;
//   BM_PaneSwitch: the tree and change list following a switch between this project and a small one;
//   BM_PickerKeyWhileSearching: a key typed into Ctrl+P while the whole project is searched;
//   BM_RefreshAfterACommand: a command the program ran ended, with four folders open;
// and, off the UI thread, what the workers take: BM_WorkerListsTheFolder, BM_WorkerScansTheProject.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "../support/bench_window.hpp"
#include "dialogs/file_picker.hpp"
#include "file_tree/file_tree.hpp"
#include "sidebar/side_panel.hpp"
#include "state/root_view.hpp"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using vantorel::shell::RootView;

const std::string kIntel = "drivers/net/ethernet/intel";

void touch(const fs::path& path) { std::ofstream(path, std::ios::binary).put('\n'); }

void fill(const fs::path& folder, int files, const char* stem) {
    fs::create_directories(folder);
    for (int i = 0; i < files; ++i) touch(folder / (std::string(stem) + std::to_string(i) + ".c"));
}

// Some 83,000 entries: the top level of a kernel tree, a Documentation/ of 1,700 entries of its own, and
// source folders two to five levels deep, among them drivers/net/ethernet/intel with its drivers.
bool tree_made = false;

fs::path kernel_tree() {
    static const fs::path root = [] {
        tree_made = true;
        const fs::path at = fs::temp_directory_path() / ("vantorel-bench-kernel-" + std::to_string(::getpid()));
        fs::create_directories(at / ".git");
        for (const char* file : {"COPYING", "CREDITS", "Kbuild", "Kconfig", "MAINTAINERS", "Makefile", "README"})
            touch(at / file);
        touch(at / ".gitignore");
        for (int i = 0; i < 1'400; ++i) touch(at / "Documentation" / ("topic" + std::to_string(i) + ".rst"));
        for (int i = 0; i < 300; ++i) fill(at / "Documentation" / ("area" + std::to_string(i)), i < 30 ? 9 : 0, "page");
        const char* tops[] = {"arch", "block", "certs", "crypto", "fs", "include", "init", "io_uring", "ipc",
                              "kernel", "lib", "mm", "net", "rust", "samples", "scripts", "security", "sound",
                              "tools", "usr", "virt", "LICENSES"};
        for (const char* top : tops)
            for (int sub = 0; sub < 40; ++sub)
                for (int deeper = 0; deeper < 3; ++deeper)
                    fill(at / top / ("part" + std::to_string(sub)) / ("unit" + std::to_string(deeper)), 26, "src");
        for (int sub = 0; sub < 120; ++sub) fill(at / "drivers" / ("bus" + std::to_string(sub)) / "core", 40, "drv");
        for (int vendor = 0; vendor < 60; ++vendor)
            fill(at / "drivers/net/ethernet" / ("vendor" + std::to_string(vendor)), 25, "eth");
        for (const char* driver : {"e100", "e1000", "e1000e", "fm10k", "i40e", "iavf", "ice", "igb", "igbvf", "igc",
                                   "ixgbe", "ixgbevf", "libie"})
            fill(at / kIntel / driver, 40, "intel");
        fill(at / kIntel, 6, "top");
        return at;
    }();
    return root;
}

struct ProjectWindow {
    bench_support::BenchFolder dir;
    bench_support::RootWindow win;
    ui::Entity<RootView>& view = win.root();

    ProjectWindow() {
        std::filesystem::current_path(dir / "project");
        auto services = bench_support::offline_window_services();
        services.start_thread = [](std::function<void()> body) { std::thread(std::move(body)).detach(); };
        vantorel::shell::install_window_services(services);
        win.open({1200, 800}, [](RootView& v, ui::Window& w, ui::Context<RootView>& cx) {
            w.set_rem_size(v.font_size);
            ui::Div frame = ui::div().size_full().relative_position().flex().flex_row().justify_end().child(
                vantorel::sidebar::render_side_panel(v, w, cx));
            if (v.file_picker_open) frame = std::move(frame).child(vantorel::dialogs::render_file_picker(v, cx));
            return frame;
        });
        update([](RootView& v) {
            v.side_panel_open = true;
            v.side_panel_tab = 0;
        });
        show(kernel_tree().string());
    }

    template <class F>
    void update(F&& change) {
        view.update([&](RootView& v, ui::Context<RootView>& cx) {
            change(v);
            cx.notify();
        });
    }
    // Takes what the workers handed back, as the window's update step does, and draws.
    bool take_and_draw() {
        bool taken = false;
        update([&](RootView& v) { taken = v.take_project_loads(); });
        win.frame();
        return taken;
    }
    // Shows the project and waits (outside the measured time) until its scan and listings are in.
    void show(const std::string& root) {
        update([&](RootView& v) { v.show_project(root); });
        settle_workers();
    }
    void settle_workers() {
        for (;;) {
            bool waiting = false;
            update([&](RootView& v) {
                v.take_project_loads();
                waiting = v.project_loads.scanning(v.project_root) ||
                          !file_tree::open_unlisted_folders(v.file_tree).empty();
            });
            if (!waiting) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        win.frame();
    }
    void open_down_to_intel() {
        std::string path;
        for (const char* part : {"drivers", "net", "ethernet", "intel"}) {
            path += (path.empty() ? "" : "/") + std::string(part);
            update([&](RootView& v) {
                if (!v.file_tree.expanded.contains(path)) v.toggle_tree_folder(path);
            });
            settle_workers();
        }
    }
};

void BM_OpenUnscannedFolder(benchmark::State& state) {
    ProjectWindow w;
    w.open_down_to_intel();
    // Each opening is of a folder not listed yet: the tree forgets the listing while closed.
    for (auto _ : state) {
        state.PauseTiming();
        w.update([](RootView& v) {
            v.toggle_tree_folder(kIntel);
            v.file_tree.unlisted.insert(kIntel);
        });
        w.win.frame();
        state.ResumeTiming();
        w.update([](RootView& v) { v.toggle_tree_folder(kIntel); });
        w.win.frame();
        state.PauseTiming();
        w.settle_workers();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenUnscannedFolder)->Unit(benchmark::kMillisecond);

void BM_PaneSwitch(benchmark::State& state) {
    ProjectWindow w;
    w.open_down_to_intel();
    const fs::path small = w.dir / "small";
    fill(small / "src", 20, "file");
    w.show(small.string());
    bool to_kernel = true;
    for (auto _ : state) {
        w.update([&](RootView& v) { v.show_project(to_kernel ? kernel_tree().string() : small.string()); });
        w.win.frame();
        to_kernel = !to_kernel;
        state.PauseTiming();
        w.settle_workers();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PaneSwitch)->Unit(benchmark::kMillisecond);

void BM_PickerKeyWhileSearching(benchmark::State& state) {
    ProjectWindow w;
    w.update([](RootView& v) {
        v.file_picker_open = true;
        v.file_picker_query = "netdev";
    });
    w.win.frame();
    std::size_t typed = 0;
    for (auto _ : state) {
        // A query of its own every time, so each key starts a search of the whole project.
        const std::string query = "e1000_" + std::to_string(typed++);
        w.update([&](RootView& v) { v.file_picker_query = query; });
        w.win.frame();
    }
}
BENCHMARK(BM_PickerKeyWhileSearching)->Unit(benchmark::kMillisecond);

void BM_RefreshAfterACommand(benchmark::State& state) {
    ProjectWindow w;
    w.open_down_to_intel();
    for (auto _ : state) {
        w.update([](RootView& v) { v.refresh_project(); });
        w.win.frame();
        state.PauseTiming();
        w.settle_workers();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RefreshAfterACommand)->Unit(benchmark::kMillisecond);

void BM_WorkerListsTheFolder(benchmark::State& state) {
    const std::string root = kernel_tree().string();
    for (auto _ : state) benchmark::DoNotOptimize(file_tree::list_folder(root, kIntel, 2000));
}
BENCHMARK(BM_WorkerListsTheFolder)->Unit(benchmark::kMillisecond);

void BM_WorkerScansTheProject(benchmark::State& state) {
    const std::string root = kernel_tree().string();
    std::size_t found = 0;
    for (auto _ : state) found = file_tree::scan_project(root, 2000).found;
    state.counters["entries"] = static_cast<double>(found);
}
BENCHMARK(BM_WorkerScansTheProject)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    if (tree_made) fs::remove_all(kernel_tree(), ignored);
    return 0;
}
