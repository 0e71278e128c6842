// Whole frames of a main window in a headless 1440 × 900 window, drawn by the window's own render: the quad
// layout with four 500-message conversations (prose with inline code and links, fenced code, tables, tool
// cards with long output, thinking blocks), a composer draft and a sampled status bar. Targets, on one core:
//   an unchanged frame (render, layout, paint) under 8 ms, shaping no text;
//   a frame while the active pane's last message grows by a few words before each frame (a streamed reply),
//   under 8 ms.
// Counters: elements built per frame, allocations per frame and per element, the render's own share of the
// frame (the frame-time ring's latest time against the whole frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../support/allocation_counter.hpp"
#include "../support/bench_window.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/state/split_layout.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::shell::RootView;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

std::string assistant_text(int n) {
    std::string t = "Step **" + std::to_string(n) + "** uses `make test` and https://example.test/docs/" +
                    std::to_string(n) + " with [the guide](https://example.test/guide).\n\n";
    t += "🔧 bash\n⟦tool_out⟧";
    for (int i = 0; i < 40; ++i)
        t += "test case " + std::to_string(i) + " passed in 0.01s\n";
    t += "⟦/tool_out⟧\n```\n";
    for (int i = 0; i < 12; ++i)
        t += "let value_" + std::to_string(i) + " = compute(" + std::to_string(i) + ");\n";
    t += "```\n\n| a | b | c |\n|---|---|---|\n| 1 | two | 3.0 |\n| 4 | five | 6.0 |\n\n";
    t += "⟦think⟧Weighing the options before the next step.⟦/think⟧\nThat closes step " + std::to_string(n) +
         ".\n";
    return t;
}

std::vector<ChatMessage> conversation(int pane) {
    std::vector<ChatMessage> messages;
    for (int i = 0; i < 250; ++i) {
        messages.push_back(
            {ChatRole::User, "Pane " + std::to_string(pane) + ": please do step " + std::to_string(i)});
        messages.push_back({ChatRole::Assistant, assistant_text(i)});
    }
    return messages;
}

struct Workbench {
    bench_support::BenchFolder dir;
    bench_support::RootWindow win;
    ui::Entity<RootView>& view = win.root();
    ui::Window* window = nullptr;

    Workbench() {
        for (const char* pane : {"p0", "p1", "p2", "p3"})
            std::filesystem::create_directories(dir / pane);
        setenv("VANTOREL_BILLING", "", 1);
        std::filesystem::current_path(dir / "home");
        // No thread and no network: the window's background work is switched off.
        auto services = bench_support::offline_window_services();
        services.start_thread = [](std::function<void()>) {};
        vantorel::shell::install_window_services(services);

        win.open({1440, 900});  // the root view's own whole frame
        window = &win.window();
        view.update([this](RootView& v, ui::Context<RootView>& cx) {
            v.signed_in = true;
            v.split_show_all = true;  // every pane shows its conversation, not only the active one
            v.onboarding_open = false;
            v.set_split_layout(vantorel_core::SplitLayout::Quad);
            v.ensure_pane_slots();
            for (int pane = 0; pane < 4; ++pane)
                v.pane_roots[pane] = (dir / ("p" + std::to_string(pane))).string();
            v.messages = conversation(0);
            for (int pane = 1; pane < 4; ++pane)
                v.pane_messages[pane] = conversation(pane);
            v.input = "A draft that asks the agent to look at the failing test once more";
            v.health->store(vantorel::account::HealthStatus{412, 7.2f, 1, true, true, true});
            cx.notify();
        });
        win.settle();
    }
    void frame() { win.frame(); }
};

std::size_t count_nodes(const ui::ElementNode& node) {
    std::size_t count = 1;
    for (const ui::Element& child : node.children)
        count += count_nodes(*child);
    return count;
}

// One render of the window's root view on its own, timed on the real clock (the window's clock is the fake
// one): its duration and the number of elements it built.
struct RenderProbe {
    double ms = 0;
    std::size_t elements = 0;
};
RenderProbe probe_render(Workbench& w) {
    RenderProbe probe;
    w.view.update([&](RootView& v, ui::Context<RootView>& cx) {
        const auto start = std::chrono::steady_clock::now();
        ui::Element root = v.render(*w.window, cx).into_element();
        probe.ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        probe.elements = count_nodes(*root);
    });
    return probe;
}

void report(benchmark::State& state, Workbench& w, std::size_t allocs, std::size_t frames, double frame_ms) {
    const RenderProbe probe = probe_render(w);
    const double per_frame = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["elements"] = static_cast<double>(probe.elements);
    state.counters["allocs_per_frame"] = per_frame;
    state.counters["allocs_per_element"] =
        probe.elements ? per_frame / static_cast<double>(probe.elements) : 0;
    state.counters["render_share"] = frame_ms > 0 ? probe.ms / frame_ms : 0;
}

void BM_FrameUnchanged(benchmark::State& state) {
    Workbench w;
    const std::size_t shaped = w.window->text_shape_count();
    std::size_t allocs = 0, frames = 0;
    double frame_ms = 0;
    for (auto _ : state) {
        const std::size_t before = bench_support::allocation_count();
        const auto start = std::chrono::steady_clock::now();
        w.frame();
        frame_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        allocs += bench_support::allocation_count() - before;
        ++frames;
    }
    state.counters["texts_shaped"] = static_cast<double>(w.window->text_shape_count() - shaped);
    report(state, w, allocs, frames, frame_ms / static_cast<double>(frames));
}
BENCHMARK(BM_FrameUnchanged)->Unit(benchmark::kMillisecond);

void BM_FrameStreamingReply(benchmark::State& state) {
    Workbench w;
    std::size_t allocs = 0, frames = 0;
    double frame_ms = 0;
    for (auto _ : state) {
        w.view.update([](RootView& v, ui::Context<RootView>& cx) {
            std::string& last = v.messages.back().text;
            if (last.size() > 40000)
                last = assistant_text(0);
            last += "a few more streamed words ";
            cx.notify();
        });
        const std::size_t before = bench_support::allocation_count();
        const auto start = std::chrono::steady_clock::now();
        w.frame();
        frame_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        allocs += bench_support::allocation_count() - before;
        ++frames;
    }
    report(state, w, allocs, frames, frame_ms / static_cast<double>(frames));
}
BENCHMARK(BM_FrameStreamingReply)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
