// Whole frames of a main window in a headless 1440 × 900 window, drawn by the window's own render: the quad
// layout with four 500-message conversations (prose with inline code and links, fenced code, tables, tool
// cards with long output, thinking blocks), a composer draft and a sampled status bar. Each frame is built,
// laid out and painted into a display list, then rasterized into the window's kept picture, which repaints
// only the rectangles where the list changed (what the SDL back end then uploads and presents). Targets, on
// one core:
//   an unchanged frame (render, layout, paint) under 8 ms, shaping no text, rasterizing nothing;
//   a frame while the active pane's last message grows by a few words before each frame (a streamed reply),
//   build, layout, paint and rasterize under 8 ms (aiming at 4 ms);
//   a frame in which a wide table of the active pane's last answer scrolls sideways: under 8 ms;
//   a frame in which only the composer's caret blinks (a repaint of the caret alone): under 0.3 ms in all;
//   a frame in which one row of the terminal panel changes: rasterizing under 0.5 ms;
//   a frame scrolled through a long answer shown whole (a 2 MB open code fence, a 40,000-row table, a
//   500 KB paragraph, 73 KB of thinking among tool cards) under 8 ms, and the frame that first shows it
//   whole, after its "Show earlier", under 50 ms;
//   a streamed reply's frame in a window at 2× device scale (a 2880 × 1800 raster for the same 1440 × 900
//   logical window) within twice what the same frames cost at 1×.
// Counters: elements built per frame, allocations per frame and per element, the render's own share of the
// frame (the frame-time ring's latest time against the whole frame), the time spent rasterizing
// (raster_ms), the share of the window's pixels repainted per frame (repainted), and what painting the whole
// window once costs (whole_raster_ms, the first frame's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../support/allocation_counter.hpp"
#include "../support/bench_targets.hpp"
#include "../support/bench_window.hpp"
#include "conversation/selectable_text.hpp"
#include "handlers/timeline_text.hpp"
#include "state/root_view.hpp"
#include "timeline/segment_view.hpp"
#include "widgets/caret.hpp"
#include "panes/terminal_commands.hpp"
#include "platform/ui/paint.hpp"
#include "terminal/session.hpp"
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

// This thread's processor time, so the counters hold what the work cost rather than how long a loaded
// machine kept the benchmark waiting.
double thread_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Workbench {
    bench_support::BenchFolder dir;
    bench_support::RootWindow win;
    ui::Entity<RootView>& view = win.root();
    ui::Window* window = nullptr;

    // `scale`: the window's device scale, as a desktop of that density gives it.
    explicit Workbench(float scale = 1) : scale(scale) {
        for (const char* pane : {"p0", "p1", "p2", "p3"})
            std::filesystem::create_directories(dir / pane);
        setenv("VANTOREL_BILLING", "", 1);
        std::filesystem::current_path(dir / "home");
        // No thread and no network: the window's background work is switched off.
        auto services = bench_support::offline_window_services();
        services.start_thread = [](std::function<void()>) {};
        vantorel::shell::install_window_services(services);

        win.backend().set_scale_factor(scale);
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
    float scale = 1;
    void frame() { win.frame(); }
    void turn() { win.turn(); }
    // The first rasterizing paints the whole window: what every frame cost before the picture was kept.
    double whole_raster_ms = -1;

    // The window's kept picture brought up to the last frame; the repainted share of the window's pixels.
    double rasterize() {
        if (whole_raster_ms < 0) {
            const double start = thread_ms();
            ui::TestWindow(win.app(), win.backend(), ui::WindowHandle(window->window_id())).repaint();
            whole_raster_ms = thread_ms() - start;
            return 1;
        }
        ui::TestWindow test(win.app(), win.backend(), ui::WindowHandle(window->window_id()));
        double repainted = 0;
        for (const ui::PixelRect& r : test.repaint())
            repainted += static_cast<double>(r.width) * r.height;
        return repainted / (1440.0 * scale * 900.0 * scale);
    }
};


// What each measured frame cost: the whole frame, the rasterizing part, the repainted share.
struct FrameTimes {
    double frame_ms = 0, raster_ms = 0, repainted = 0, whole_raster = 0;
    std::size_t allocs = 0, frames = 0;

    // `whole`: the root view's whole frame; else what the window's loop draws for the change (see turn()).
    void measure(Workbench& w, bool whole = true) {
        const std::size_t before = bench_support::allocation_count();
        const double start = thread_ms();
        if (whole)
            w.frame();
        else
            w.turn();
        const double painted = thread_ms();
        repainted += w.rasterize();
        const double end = thread_ms();
        raster_ms += end - painted;
        frame_ms += end - start;
        whole_raster = w.whole_raster_ms;
        allocs += bench_support::allocation_count() - before;
        ++frames;
    }
    void report(benchmark::State& state) const {
        const double n = static_cast<double>(frames ? frames : 1);
        state.counters["raster_ms"] = raster_ms / n;
        state.counters["whole_raster_ms"] = whole_raster;
        state.counters["repainted"] = repainted / n;
    }
};

std::size_t count_nodes(const ui::ElementNode& node) {
    std::size_t count = 1;
    for (const ui::Element& child : node.children)
        count += count_nodes(*child);
    return count;
}

// One render of the window's root view on its own, timed in this thread's processor time (the window's clock
// is the fake one): its duration and the number of elements it built.
struct RenderProbe {
    double ms = 0;
    std::size_t elements = 0;
};
RenderProbe probe_render(Workbench& w) {
    RenderProbe probe;
    w.view.update([&](RootView& v, ui::Context<RootView>& cx) {
        const double start = thread_ms();
        ui::Element root = v.render(*w.window, cx).into_element();
        probe.ms = thread_ms() - start;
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
    w.rasterize();
    const std::size_t shaped = w.window->text_shape_count();
    FrameTimes times;
    for (auto _ : state)
        times.measure(w);
    state.counters["texts_shaped"] = static_cast<double>(w.window->text_shape_count() - shaped);
    times.report(state);
    report(state, w, times.allocs, times.frames, times.frame_ms / static_cast<double>(times.frames));
}
BENCHMARK(BM_FrameUnchanged)->Unit(benchmark::kMillisecond);

void BM_FrameStreamingReply(benchmark::State& state) {
    Workbench w;
    w.rasterize();
    FrameTimes times;
    for (auto _ : state) {
        w.view.update([](RootView& v, ui::Context<RootView>& cx) {
            std::string& last = v.messages.back().text;
            if (last.size() > 40000)
                last = assistant_text(0);
            last += "a few more streamed words ";
            cx.notify();
        });
        times.measure(w);
    }
    times.report(state);
    report(state, w, times.allocs, times.frames, times.frame_ms / static_cast<double>(times.frames));
}
BENCHMARK(BM_FrameStreamingReply)->Unit(benchmark::kMillisecond);

// A streamed reply's frames as BM_FrameStreamingReply draws them, in a window at 2× device scale: four
// times the pixels to rasterize where they change, the same layout and text shaping. The same frames at 1×
// are measured first, in this run, for the comparison.
void BM_FrameStreamingReplyAt2x(benchmark::State& state) {
    auto stream = [](Workbench& w, FrameTimes& times) {
        w.view.update([](RootView& v, ui::Context<RootView>& cx) {
            std::string& last = v.messages.back().text;
            if (last.size() > 40000)
                last = assistant_text(0);
            last += "a few more streamed words ";
            cx.notify();
        });
        times.measure(w);
    };
    constexpr int kFramesAt1x = 40;
    double at_1x_ms = 0;
    {
        Workbench w(1);
        w.rasterize();
        FrameTimes times;
        for (int i = 0; i < kFramesAt1x; ++i)
            stream(w, times);
        at_1x_ms = times.frame_ms / static_cast<double>(times.frames);
    }
    Workbench w(2);
    w.rasterize();
    FrameTimes times;
    for (auto _ : state)
        stream(w, times);
    times.report(state);
    report(state, w, times.allocs, times.frames, times.frame_ms / static_cast<double>(times.frames));
    const double at_2x_ms = times.frame_ms / static_cast<double>(times.frames ? times.frames : 1);
    state.counters["frame_ms_at_1x"] = at_1x_ms;
    state.counters["cost_vs_1x"] = at_1x_ms > 0 ? at_2x_ms / at_1x_ms : 0;
    bench_support::report_target("streamed reply at 2x: cost against 1x", at_1x_ms > 0 ? at_2x_ms / at_1x_ms : 0,
                                 bench_support::Better::Lower, 2);
}
BENCHMARK(BM_FrameStreamingReplyAt2x)->Unit(benchmark::kMillisecond)->Iterations(40);

// The active pane's last answer is wider than its pane: a 300-character word in its prose, a table of ten
// columns and a code block with a 300-character line. Before each frame the wheel moves the table sideways
// (Shift and the wheel, one way and back), as a reader looking along its rows does.
std::string wide_answer() {
    std::string word;
    for (int i = 1; word.size() < 300; ++i) {
        const std::string n = std::to_string(i);
        word += "w" + std::string(4 - n.size(), '0') + n;
    }
    std::string t = "A word that does not fit: " + word + " ends here.\n\n|";
    for (char c = 'A'; c <= 'J'; ++c)
        t += std::string(" Column ") + c + " |";
    t += "\n|---|---|---|---|---|---|---|---|---|---|\n";
    for (int row = 1; row <= 12; ++row) {
        t += "|";
        for (char c = 'A'; c <= 'J'; ++c)
            t += std::string(" value ") + c + std::to_string(row) + " |";
        t += "\n";
    }
    return t + "\n```python\ncall(" + word.substr(0, 281) + ", END_OF_LINE)\n```\n";
}

void BM_FrameWideAnswerScrolledSideways(benchmark::State& state) {
    Workbench w;
    w.view.update([](RootView& v, ui::Context<RootView>& cx) {
        v.messages.back().text = wide_answer();
        cx.notify();
    });
    w.win.settle();
    w.rasterize();
    ui::TestWindow test(w.win.app(), w.win.backend(), ui::WindowHandle(w.window->window_id()));
    const std::uint64_t last = 499;
    const std::vector<ui::ElementInfo> table =
        test.find({ui::ElementId("tbl-scroll", vantorel::conversation::segment_number(last, 1))});
    if (table.empty()) {
        state.SkipWithError("the wide table is not in view");
        return;
    }
    const ui::Bounds shown = table.front().bounds.intersect(test.element({ui::ElementId("pane", 0)}).bounds);
    const ui::Point over{shown.left() + shown.size.width / 2, shown.top() + shown.size.height / 2};
    FrameTimes times;
    int turn = 0;
    for (auto _ : state) {
        const float way = (turn++ / 8) % 2 ? 1.0f : -1.0f;
        w.window->handle_scroll_wheel(over, {0, way}, ui::ScrollUnit::Lines, ui::Modifiers{.shift = true});
        times.measure(w);
    }
    times.report(state);
    report(state, w, times.allocs, times.frames, times.frame_ms / static_cast<double>(times.frames));
}
BENCHMARK(BM_FrameWideAnswerScrolledSideways)->Unit(benchmark::kMillisecond);

// Nothing changes but the composer caret's blink phase, which the update loop moves on with the tick: the
// window repaints the caret, as its loop would.
void BM_FrameCaretOnly(benchmark::State& state) {
    Workbench w;
    w.view.update([](RootView& v, ui::Context<RootView>& cx) {
        v.input_focused = true;
        cx.notify();
    });
    w.frame();
    w.rasterize();
    FrameTimes times;
    for (auto _ : state) {
        w.view.update([](RootView& v, ui::Context<RootView>&) {
            v.tick += vantorel::dialogs::kCaretBlinkTicks;
            v.caret_blink.set(vantorel::dialogs::caret_blink_at(v.tick));
        });
        times.measure(w, false);
    }
    times.report(state);
    report(state, w, times.allocs, times.frames, times.frame_ms / static_cast<double>(times.frames));
}
BENCHMARK(BM_FrameCaretOnly)->Unit(benchmark::kMillisecond);

// The terminal panel open on a shell that echoes one typed character (or its erasure) into its prompt row
// before each frame; the wait for the echo is not measured.
void BM_FrameOneTerminalRow(benchmark::State& state) {
    Workbench w;
    w.view.update([](RootView& v, ui::Context<RootView>& cx) {
        v.terminal_open = true;
        v.input_focused = false;
        v.start_shell_terminal();
        cx.notify();
    });
    terminal::TerminalSession* shell = nullptr;
    w.view.update([&](RootView& v, ui::Context<RootView>&) { shell = v.terminal ? &*v.terminal : nullptr; });
    if (!shell) {
        state.SkipWithError("no shell for the terminal panel");
        return;
    }
    auto wait_for_screen = [&](std::uint64_t seen) {
        for (int i = 0; i < 2000 && shell->screen_changes() == seen; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the rest of the echo
    };
    wait_for_screen(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the prompt
    w.frame();
    w.rasterize();
    FrameTimes times;
    bool typed = false;
    for (auto _ : state) {
        state.PauseTiming();
        const std::uint64_t seen = shell->screen_changes();
        shell->write_input(typed ? "\x7f" : "x");
        typed = !typed;
        wait_for_screen(seen);
        w.view.update([](RootView&, ui::Context<RootView>& cx) { cx.notify(); });
        state.ResumeTiming();
        times.measure(w);
    }
    times.report(state);
    report(state, w, times.allocs, times.frames, times.frame_ms / static_cast<double>(times.frames));
}
BENCHMARK(BM_FrameOneTerminalRow)->Unit(benchmark::kMillisecond)->Iterations(200);

// The long answers a user meets: what each is made of, about as long as a model sends it.
std::string long_answer(int shape) {
    std::string t;
    switch (shape) {
    case 0:  // a code fence opened near the start and never closed
        t = "The whole generated file:\n\n```cpp\n";
        for (int i = 0; t.size() < (2u << 20); ++i)
            t += "    const auto value_" + std::to_string(i) + " = table.lookup(key_" + std::to_string(i) + ", 42);\n";
        break;
    case 1:  // a 40,000-row table
        t = "| id | name | size | state |\n|---|---|---|---|\n";
        for (int i = 0; i < 40000; ++i)
            t += "| " + std::to_string(i) + " | item " + std::to_string(i) + " | " + std::to_string(i * 7) + " | ok |\n";
        break;
    case 2:  // one paragraph of 500 KB
        for (int i = 0; t.size() < 500u * 1024; ++i)
            t += "Sentence " + std::to_string(i) + " of one very long paragraph goes on without a break. ";
        break;
    default:  // 73 KB of thinking, three tool cards with output, 4 KB of text
        t = "⟦think⟧";
        for (int i = 0; t.size() < 73u * 1024; ++i)
            t += "Thought " + std::to_string(i) + ": weigh the next command before running it.\n";
        t += "⟦/think⟧\n";
        for (int c = 0; c < 3; ++c) {
            t += "🔧 bash\n⟦tool_out⟧";
            for (int i = 0; i < 30; ++i) t += "output line " + std::to_string(i) + " of command " + std::to_string(c) + "\n";
            t += "⟦/tool_out⟧\n";
        }
        while (t.size() < 73u * 1024 + 8 * 1024) t += "The text after the commands sums up what they found. ";
        break;
    }
    return t;
}

// The active pane's last message is a long answer that the user showed whole with its "Show earlier"; each
// frame scrolls through its longest text by a few wheel steps, back to the top once at the end.
void BM_FrameLongAnswerShownWhole(benchmark::State& state) {
    Workbench w;
    const int shape = static_cast<int>(state.range(0));
    w.view.update([&](RootView& v, ui::Context<RootView>& cx) {
        v.messages.back().text = long_answer(shape);
        cx.notify();
    });
    w.frame();
    w.rasterize();
    // The message's own button, as the user clicks it.
    const std::uint64_t last = [&] {
        std::uint64_t index = 0;
        w.view.update([&](RootView& v, ui::Context<RootView>&) { index = v.messages.size() - 1; });
        return index;
    }();
    // The button stands at the answer's top, far above the rows in view: its click, as the user would
    // make it after scrolling up to it.
    w.view.update([&](RootView& v, ui::Context<RootView>& cx) {
        vantorel::handlers::expand_text(v, v.active_pane, last, vantorel::conversation::kWholeMessageSegment);
        cx.notify();
    });
    const double start = thread_ms();
    w.frame();
    const double first_ms = thread_ms() - start;
    w.rasterize();
    FrameTimes times;
    for (auto _ : state) {
        w.view.update([](RootView& v, ui::Context<RootView>& cx) {
            // The longest text's own box scrolls (a wheel over it); the timeline when no text needs one.
            ui::ListState* inner = nullptr;
            std::size_t most = 0;
            for (auto& [key, list] : v.text_part_lists)
                if (list.count > most) {
                    most = list.count;
                    inner = &list.state;
                }
            ui::ListState& scrolled = inner ? *inner : v.timeline_list_state;
            if (scrolled.is_at_bottom().value_or(false))
                scrolled.set_scroll_fraction(0);
            else
                scrolled.scroll_by(240);
            cx.notify();
        });
        times.measure(w);
    }
    times.report(state);
    report(state, w, times.allocs, times.frames, times.frame_ms / static_cast<double>(times.frames));
    const double frame_ms = times.frame_ms / static_cast<double>(times.frames ? times.frames : 1);
    state.counters["first_whole_ms"] = first_ms;
    w.view.update([&](RootView& v, ui::Context<RootView>&) { state.counters["expanded"] = static_cast<double>(v.expanded_texts.size()); });
    const std::string name = "long answer " + std::to_string(shape) + " shown whole";
    bench_support::report_target(name + ": first frame ms", first_ms, bench_support::Better::Lower, 50);
    bench_support::report_target(name + ": scrolled frame ms", frame_ms, bench_support::Better::Lower, 8);
}
BENCHMARK(BM_FrameLongAnswerShownWhole)->Unit(benchmark::kMillisecond)->DenseRange(0, 3)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
