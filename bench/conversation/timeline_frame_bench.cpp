// Frames of one pane's chat timeline in a headless 1440 × 900 window: 500 messages, user and assistant in
// turn, each assistant message about 3 KB (prose with markup and links, a 30-line code block, a 6 × 8 table,
// a nested list, two tool cards with one open, a thinking span), drawn as a virtual list of timeline items
// scrolled to the end. Targets, on one core:
//   an unchanged frame under 8 ms, parsing, styling and shaping nothing (cache sizes and shaped texts stay);
//   a streaming frame, the last message growing by about 200 bytes per frame up to 40 KB, under 16 ms;
//   the first frame after the caches are emptied (as a theme change empties them) under 50 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "../support/allocation_counter.hpp"
#include "../support/bench_window.hpp"
#include "platform/ui/list.hpp"
#include "state/root_view.hpp"
#include "timeline/timeline_item.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::shell::RootView;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

std::string assistant_text(int n) {
    std::string t = "Here is **step " + std::to_string(n) +
                    "** of the plan, with `inline code` and a link to https://example.test/docs/" +
                    std::to_string(n) + " plus [the guide](https://example.test/guide).\n\n";
    t += "🔧 read_file, read_file, bash\n⟦tool_out⟧read 3 files⟦/tool_out⟧\n";
    t += "🔧 cargo test\n⟦tool_err⟧error: 2 tests failed⟦/tool_err⟧\n";
    t += "```\n";
    for (int i = 0; i < 30; ++i)
        t += "    let value_" + std::to_string(i) + " = compute(" + std::to_string(i) + ");\n";
    t += "```\n\n| a | b | c | d | e | f |\n|---|---|---|---|---|---|\n";
    for (int r = 0; r < 8; ++r)
        t += "| 1 | two | 3.0 | four | 5 | six |\n";
    t += "\n- first point with **bold**\n  - nested point\n    - deeper point\n- last point\n\n";
    t += "⟦think⟧Weighing the options before the next step.⟦/think⟧\n";
    t += "That closes step " + std::to_string(n) + "; the next one follows the same pattern.\n";
    return t;
}

struct Timeline {
    bench_support::BenchFolder dir;
    ui::ListState list{0, ui::ListAlignment::Bottom, vantorel::shell::kPaneListOverdraw};
    bench_support::RootWindow win;
    ui::Entity<RootView>& view = win.root();
    ui::Window* window = nullptr;

    Timeline() {
        std::filesystem::current_path(dir / "home");  // the window opens on this folder
        // No thread and no network: the window's background work is switched off.
        auto services = bench_support::offline_window_services();
        services.start_thread = [](std::function<void()>) {};
        vantorel::shell::install_window_services(services);

        win.open({1440, 900}, [this](RootView& root, ui::Window& w, ui::Context<RootView>& cx) {
            w.set_rem_size(root.font_size);
            if (list.item_count() != root.messages.size()) {
                list.reset(root.messages.size());
                list.scroll_to_end();
            }
            return ui::div().size_full().child(
                ui::list(list, vantorel::conversation::timeline_item_renderer(cx.weak_entity(), std::nullopt))
                    .size_full());
        });
        window = &win.window();
        view.update([](RootView& v, ui::Context<RootView>& cx) {
            v.messages.clear();
            for (int i = 0; i < 250; ++i) {
                v.messages.push_back({ChatRole::User, "Please do step " + std::to_string(i) + " next."});
                v.messages.push_back({ChatRole::Assistant, assistant_text(i)});
            }
            cx.notify();
        });
        win.settle();
    }
    void frame() { win.frame(); }
    std::size_t cache_sizes() {
        const RootView& v = view.read();
        return v.segment_cache.size() + v.markdown_cache.size() + v.selectable_text_cache.size() +
               v.table_cache.size();
    }
};

void BM_TimelineUnchangedFrame(benchmark::State& state) {
    Timeline t;
    const std::size_t shaped = t.window->text_shape_count(), cached = t.cache_sizes();
    std::size_t allocs = 0, frames = 0;
    for (auto _ : state) {
        const std::size_t before = bench_support::allocation_count();
        t.frame();
        allocs += bench_support::allocation_count() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["texts_shaped"] = static_cast<double>(t.window->text_shape_count() - shaped);
    state.counters["cache_entries_added"] =
        static_cast<double>(t.cache_sizes()) - static_cast<double>(cached);
    state.counters["items_in_view"] = static_cast<double>(t.list.rendered_item_count());
}
BENCHMARK(BM_TimelineUnchangedFrame)->Unit(benchmark::kMillisecond);

void BM_TimelineStreamingFrame(benchmark::State& state) {
    Timeline t;
    const std::string chunk = "streamed words with **bold** and `code` and more plain text to read along; ";
    for (auto _ : state) {
        t.view.update([&](RootView& v, ui::Context<RootView>& cx) {
            std::string& last = v.messages.back().text;
            if (last.size() > 40000)
                last = assistant_text(0);
            for (int i = 0; i < 3; ++i)
                last += chunk;  // about 200 bytes
            cx.notify();
        });
        t.frame();
    }
}
// Two whole cycles of growth from about 3 KB to 40 KB, so the mean covers the long end too.
BENCHMARK(BM_TimelineStreamingFrame)->Unit(benchmark::kMillisecond)->Iterations(340);

void BM_TimelineFrameAfterCachesEmptied(benchmark::State& state) {
    Timeline t;
    for (auto _ : state) {
        t.view.update([](RootView& v, ui::Context<RootView>& cx) {
            v.segment_cache.clear();
            v.markdown_cache.clear();
            v.selectable_text_cache.clear();
            v.table_cache.clear();
            cx.notify();
        });
        t.frame();
    }
}
BENCHMARK(BM_TimelineFrameAfterCachesEmptied)->Unit(benchmark::kMillisecond);

}  // namespace
