// Frames and searches of the pane area, in a headless 1440 × 900 window, on one core. Targets:
//   the quad layout with every pane's history shown, four panes of 2,000 messages, the active pane's last
//   message growing by a few words every frame: a full frame (render, layout, paint) under 8 ms, shaping
//   only the text of that last message again (texts_shaped_per_frame stays at the last item's own count);
//   the terminal search of the search bar over 10,000 scrollback lines of 120 characters and a 40-row
//   screen, as it runs on every keystroke: under 5 ms (BM_TerminalLinesCopy shows the share of it that only
//   copies the lines out of the session);
//   the editor with a 400,000-byte file of 10,000 lines, active, the caret in the middle: a frame with the
//   text unchanged (tables_built_per_frame 0) and a frame after one typed character (the line-start table
//   built again, the line count unchanged), each under 5 ms;
//   a file of one 200,000-character line opened as a click in the tree opens it, and a frame after a key:
//   each under 16 ms (the line is shown cut, so no frame shapes all of it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "../support/bench_window.hpp"
#include "frame/pane_grid.hpp"
#include "panes/editor_pane.hpp"
#include "state/root_view.hpp"
#include "terminal/session.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::shell::RootView;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

using Render = std::function<ui::Div(RootView&, ui::Window&, ui::Context<RootView>&)>;

// A main window's root view in a headless window over temporary folders, drawing `render` every frame.
struct Harness {
    bench_support::BenchFolder dir;
    Render render;
    bench_support::RootWindow win;
    ui::Entity<RootView>& view = win.root();
    ui::Window* window = nullptr;

    explicit Harness(Render r) : render(std::move(r)) {
        std::filesystem::current_path(dir / "project");
        // No thread and no network: the window's background work is switched off.
        auto services = bench_support::offline_window_services();
        services.start_thread = [](std::function<void()>) {};
        vantorel::shell::install_window_services(services);

        win.open({1440, 900}, [this](RootView& root, ui::Window& w, ui::Context<RootView>& cx) {
            w.set_rem_size(root.font_size);
            return ui::div().flex().flex_col().size_full().child(render(root, w, cx));
        });
        window = &win.window();
    }
    template <class F>
    void change(F&& f) {
        view.update([&](RootView& v, ui::Context<RootView>& cx) {
            f(v);
            cx.notify();
        });
    }
    void frame() { win.frame(); }
    void settle() { win.settle(); }
};

std::vector<ChatMessage> conversation(int pane) {
    std::vector<ChatMessage> out;
    out.reserve(2000);
    for (int i = 0; i < 1000; ++i) {
        out.push_back({ChatRole::User,
                       "Pane " + std::to_string(pane) + ": please look at step " + std::to_string(i) + "."});
        out.push_back({ChatRole::Assistant, "Step " + std::to_string(i) +
                                                " is done: the **tests** pass and `make` is quiet. "
                                                "The next one reads the settings file again."});
    }
    return out;
}

void BM_QuadPaneStreamingFrame(benchmark::State& state) {
    Harness h([](RootView& v, ui::Window& w, ui::Context<RootView>& cx) {
        return vantorel::frame::render_pane_grid(v, cx, w);
    });
    h.change([&](RootView& v) {
        v.set_split_layout(vantorel_core::SplitLayout::Quad);
        v.ensure_pane_slots();
        v.split_show_all = true;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::filesystem::path folder = h.dir / ("pane" + std::to_string(i));
            std::filesystem::create_directories(folder);
            v.pane_roots[i] = folder.string();
            v.pane_messages[i] = conversation(static_cast<int>(i));
        }
        v.messages = v.pane_messages[0];
    });
    h.settle();
    const std::string words = "and a few more streamed words ";
    std::size_t frames = 0;
    const std::size_t shaped_before = h.window->text_shape_count();
    for (auto _ : state) {
        h.change([&](RootView& v) {
            std::string& last = v.messages.back().text;
            if (last.size() > 4000)
                last.resize(200);
            last += words;
        });
        h.frame();
        ++frames;
    }
    state.counters["texts_shaped_per_frame"] =
        static_cast<double>(h.window->text_shape_count() - shaped_before) / static_cast<double>(frames);
}
BENCHMARK(BM_QuadPaneStreamingFrame)->Unit(benchmark::kMillisecond);

void BM_TerminalSearch(benchmark::State& state) {
    Harness h([](RootView&, ui::Window&, ui::Context<RootView>&) { return ui::div(); });
    const std::filesystem::path script = h.dir / "print-lines";
    {
        std::FILE* out = std::fopen(script.c_str(), "w");
        std::fputs(
            "#!/bin/sh\ni=0\nwhile [ $i -lt 10040 ]; do\n"
            "  printf 'line %06d of the build output, compiling src/module.cpp with warnings as errors, "
            "then linking the test program ok\\n' $i\n  i=$((i+1))\ndone\nexec cat >/dev/null\n",
            out);
        std::fclose(out);
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    auto session = terminal::spawn_session(script.string(), (h.dir / "project").string(), 40, 120);
    if (!session.ok()) {
        state.SkipWithError("the terminal session did not start");
        return;
    }
    h.change([&](RootView& v) {
        v.terminal.emplace(std::move(session).value());
        v.search_open = true;
        v.search_in_terminal = true;
        v.search_query = " Line 0099 ";
    });
    // The script's output arrives through the reader thread; bounded, generous wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (h.view.read().terminal->scrollback_lines().size() < 10040 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::size_t hits = 0;
    for (auto _ : state) {
        h.change([&](RootView& v) {
            v.search_terminal();
            hits = v.terminal_search_hits.size();
        });
    }
    state.counters["lines"] = static_cast<double>(h.view.read().terminal->scrollback_lines().size());
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_TerminalSearch)->Unit(benchmark::kMillisecond);

// The part of the search that copies the lines out of the session, for comparison.
void BM_TerminalLinesCopy(benchmark::State& state) {
    Harness h([](RootView&, ui::Window&, ui::Context<RootView>&) { return ui::div(); });
    auto session = terminal::spawn_session("/bin/sh", (h.dir / "project").string(), 40, 120);
    if (!session.ok()) {
        state.SkipWithError("the terminal session did not start");
        return;
    }
    session->write_input(
        "i=0; while [ $i -lt 10040 ]; do printf 'line %06d of the build output, compiling "
        "src/module.cpp with warnings as errors, then linking the test program ok\\n' $i; "
        "i=$((i+1)); done\n");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (session->scrollback_lines().size() < 10040 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (auto _ : state)
        benchmark::DoNotOptimize(session->scrollback_lines());
}
BENCHMARK(BM_TerminalLinesCopy)->Unit(benchmark::kMillisecond);

struct Editor {
    Harness h{[](RootView& v, ui::Window& w, ui::Context<RootView>& cx) {
        return vantorel::panes::render_editor_pane(v, w, cx);
    }};
    Editor() {
        std::string text;
        text.reserve(400000);
        for (int i = 0; i < 10000; ++i) {
            std::string line =
                "    let value_" + std::to_string(i) + " = compute(" + std::to_string(i) + ");";
            line.resize(39, ' ');
            text += line + "\n";
        }
        h.change([&](RootView& v) {
            v.show_workbench = true;
            v.open_file = vantorel_core::EditorDoc::open("src/big.rs", (h.dir / "big.rs").string(), text,
                                                         vantorel_core::DocAccess::Editable);
            v.open_file->buffer.collapse_at(text.size() / 2);
            v.editor_focused = true;
            v.input_focused = false;
            v.editor_line_count = -1;
        });
        h.settle();
        h.change([](RootView& v) { v.editor_list_state.scroll_to_reveal_item(5000); });
        h.settle();
    }
    const void* table() { return h.view.read().editor_line_cache.starts.get(); }
};

void BM_EditorUnchangedFrame(benchmark::State& state) {
    Editor e;
    std::size_t built = 0, frames = 0;
    for (auto _ : state) {
        const void* before = e.table();
        e.h.change([](RootView&) {});
        e.h.frame();
        built += e.table() != before;
        ++frames;
    }
    state.counters["tables_built_per_frame"] = static_cast<double>(built) / static_cast<double>(frames);
}
BENCHMARK(BM_EditorUnchangedFrame)->Unit(benchmark::kMillisecond);

void BM_EditorTypedCharacterFrame(benchmark::State& state) {
    Editor e;
    std::size_t built = 0, frames = 0;
    bool insert = true;
    for (auto _ : state) {
        const void* before = e.table();
        // Typed and taken back in turn, so the text keeps its size over the run.
        e.h.change([&](RootView& v) {
            if (insert)
                v.open_file->buffer.insert("x");
            else
                v.open_file->buffer.delete_backward();
        });
        insert = !insert;
        e.h.frame();
        built += e.table() != before;
        ++frames;
    }
    state.counters["tables_built_per_frame"] = static_cast<double>(built) / static_cast<double>(frames);
    state.counters["lines"] = static_cast<double>(e.h.view.read().editor_line_count);
}
BENCHMARK(BM_EditorTypedCharacterFrame)->Unit(benchmark::kMillisecond);

// A minified file: one line of 200,000 characters between two short ones.
std::string one_long_line_file() {
    std::string text = "// minified\n";
    while (text.size() < 200'000) text += "var a=1;";
    return text + "\n// end\n";
}

void open_long_line(Harness& h, const std::string& text) {
    h.change([&](RootView& v) {
        v.show_workbench = true;
        v.open_file = vantorel_core::EditorDoc::open_file_text("dist/app.min.js", (h.dir / "app.min.js").string(),
                                                               text, vantorel_core::Language::English);
        v.editor_focused = true;
        v.input_focused = false;
        v.editor_line_count = -1;
    });
}

void BM_EditorLongLineFirstFrame(benchmark::State& state) {
    Harness h{[](RootView& v, ui::Window& w, ui::Context<RootView>& cx) {
        return vantorel::panes::render_editor_pane(v, w, cx);
    }};
    const std::string text = one_long_line_file();
    for (auto _ : state) {
        open_long_line(h, text);
        h.frame();
    }
}
BENCHMARK(BM_EditorLongLineFirstFrame)->Unit(benchmark::kMillisecond);

void BM_EditorLongLineKeystrokeFrame(benchmark::State& state) {
    Harness h{[](RootView& v, ui::Window& w, ui::Context<RootView>& cx) {
        return vantorel::panes::render_editor_pane(v, w, cx);
    }};
    open_long_line(h, one_long_line_file());
    h.settle();
    // The caret goes back and forth between the long line's start and its shown end, so every frame
    // measures the caret on that line anew.
    std::size_t offset = 20;
    for (auto _ : state) {
        offset = offset == 20 ? 4'000 : 20;
        h.change([offset](RootView& v) {
            v.open_file->buffer.set_cursor(offset, vantorel_core::SelectionMode::Collapse);
        });
        h.frame();
    }
}
BENCHMARK(BM_EditorLongLineKeystrokeFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
