// The file picker, per frame. Target, on one core: one frame of the open picker over a 2000-entry project
// tree after a typed character (matching the whole tree, 30 rows, layout and paint) under 2 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "dialogs/file_picker.hpp"
#include "file_tree/file_tree.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/headless.hpp"
#include "shell/root_view.hpp"
#include "testing/temp_dir.hpp"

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
    testing_support::TempDir dir;
    testing_support::ScopedEnv data{"VANTOREL_DATA_DIR", (dir / "data").c_str()};
    testing_support::ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").c_str()};
    testing_support::ScopedEnv xdg_data{"XDG_DATA_HOME", (dir / "share").c_str()};
    testing_support::ScopedEnv home{"HOME", (dir / "home").c_str()};
    std::filesystem::path old_cwd = std::filesystem::current_path();
    std::shared_ptr<ui::HeadlessBackend> backend;
    std::unique_ptr<ui::App> app;
    ui::Entity<RootView> root;
    ui::Window* window = nullptr;

    Bench() {
        std::filesystem::create_directories(dir / "project");
        std::filesystem::current_path(dir / "project");
        backend = std::make_shared<ui::HeadlessBackend>();
        app = std::make_unique<ui::App>(backend);
        ui::WindowOptions options;
        options.bounds = ui::Bounds{{0, 0}, {1200, 800}};
        auto handle = app->open_window(options, [&](ui::Window& w, ui::App&) {
            root = RootView::create(w);
            return ui::AnyView{[this](ui::Window& w) { return render(w); }, root.entity_id()};
        });
        window = app->window(*handle);
        root.update([](RootView& view, ui::Context<RootView>&) {
            view.file_tree = make_tree();
            view.file_picker_open = true;
            view.file_picker_query = "comp";
        });
        window->refresh();
        window->draw();
    }
    ~Bench() {
        app.reset();
        std::error_code ignored;
        std::filesystem::current_path(old_cwd, ignored);
    }

    ui::Div render(ui::Window& w) {
        return root.update([&](RootView& view, ui::Context<RootView>& cx) {
            w.set_rem_size(view.font_size);
            ui::Div frame = ui::div().size_full().relative_position();
            if (view.file_picker_open)
                frame = std::move(frame).child(vantorel::dialogs::render_file_picker(view, cx));
            return frame;
        });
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
