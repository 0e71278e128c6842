// The text input and the editor lines, per frame. Targets, on one core:
//   the composer input holding 64 KB, unchanged and unselected: under 1 ms per frame of the element (one
//   fingerprint, one text comparison, no shaping);
//   60 visible lines of a 400,000-byte file rebuilt for a caret blink: under 3 ms.
// The "Frame" variants draw the whole headless window (layout and paint as well) for comparison.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/bench_window.hpp"
#include "platform/ui/list.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "widgets/editor_line.hpp"
#include "widgets/text_input.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::shell::RootView;

constexpr std::size_t kInputBytes = 64 * 1024;
constexpr std::size_t kFileBytes = 400'000;
constexpr std::size_t kVisibleLines = 60;

std::string make_prose(std::size_t bytes) {
    const std::string piece = "The quick brown fox 한글 jumps over the lazy dog; ";
    std::string text;
    while (text.size() + piece.size() <= bytes)
        text += piece;
    text.append(bytes - text.size(), 'x');
    return text;
}

std::string make_source(std::size_t bytes) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i)
        text += "    const auto value_" + std::to_string(i) + " = compute(input, " + std::to_string(i % 97) +
                ");\n";
    text.resize(bytes);
    return text;
}

// A headless window on a real root view, built in temporary folders.
struct Bench {
    enum class Shows { Input, EditorLines };

    bench_support::BenchFolder dir;
    Shows shows;
    std::shared_ptr<const std::vector<std::size_t>> line_starts;
    std::size_t first_line = 0;
    bench_support::RootWindow win;
    ui::Entity<RootView>& root = win.root();
    ui::Window* window = nullptr;

    explicit Bench(Shows what) : shows(what) {
        std::filesystem::current_path(dir / "project");
        // Nothing outside the process: no account service, no sampler, no update or version check.
        vantorel::shell::install_window_services(bench_support::offline_window_services());
        win.open({900, 1400}, [this](RootView& view, ui::Window& w, ui::Context<RootView>& cx) {
            w.set_rem_size(view.font_size);
            if (shows == Shows::Input)
                return ui::div().w(ui::px(600)).child(vantorel::dialogs::render_text_input(view, "…", w, cx));
            return editor_lines(w, cx);
        });
        window = &win.window();
    }

    ui::Div editor_lines(ui::Window& w, ui::Context<RootView>& cx) {
        ui::Div column = ui::div().flex().flex_col().w(ui::px(880));
        if (!line_starts)
            return column;
        vantorel::dialogs::EditorLineContext context{line_starts, kFileBytes, cx.weak_entity()};
        for (std::size_t i = first_line; i < first_line + kVisibleLines; ++i)
            column = std::move(column).child(vantorel::dialogs::render_editor_line(i, context, w, cx.app()));
        return column;
    }

    template <class F>
    void change(F&& f) {
        root.update([&](RootView& view, ui::Context<RootView>&) { f(view); });
    }
};

void BM_InputElementUnchanged64K(benchmark::State& state) {
    Bench bench(Bench::Shows::Input);
    const std::string text = make_prose(kInputBytes);
    bench.change([&](RootView& view) {
        view.input = text;
        view.input_selection_start = view.input_selection_end = text.size();
        view.input_focused = true;
    });
    bench.window->draw();  // fills the cache and shapes the text once
    for (auto _ : state) {
        bench.root.update([&](RootView& view, ui::Context<RootView>& cx) {
            view.tick += 1;
            ui::Div element = vantorel::dialogs::render_text_input(view, "…", *bench.window, cx);
            benchmark::DoNotOptimize(element.node());
        });
    }
}
BENCHMARK(BM_InputElementUnchanged64K)->Unit(benchmark::kMicrosecond);

void BM_InputFrameUnchanged64K(benchmark::State& state) {
    Bench bench(Bench::Shows::Input);
    const std::string text = make_prose(kInputBytes);
    bench.change([&](RootView& view) {
        view.input = text;
        view.input_selection_start = view.input_selection_end = text.size();
        view.input_focused = true;
    });
    bench.window->draw();
    for (auto _ : state) {
        bench.change([](RootView& view) { view.tick += 1; });
        bench.window->refresh();
        bench.window->draw();
    }
    state.counters["shaped"] = static_cast<double>(bench.window->text_shape_count());
}
BENCHMARK(BM_InputFrameUnchanged64K)->Unit(benchmark::kMicrosecond);

Bench* editor_bench(Bench& bench) {
    const std::string text = make_source(kFileBytes);
    auto starts = std::make_shared<std::vector<std::size_t>>(std::vector<std::size_t>{0});
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            starts->push_back(i + 1);
    bench.line_starts = starts;
    bench.first_line = starts->size() / 2;
    const std::size_t caret = (*starts)[bench.first_line + kVisibleLines / 2] + 5;
    bench.change([&](RootView& view) {
        view.open_file = vantorel_core::EditorDoc::open("big.cpp", "/tmp/big.cpp", text,
                                                        vantorel_core::DocAccess::Editable);
        view.open_file->buffer.collapse_at(caret);
        view.editor_focused = true;
        view.input_focused = false;
    });
    return &bench;
}

void BM_EditorLinesBlink(benchmark::State& state) {
    Bench bench(Bench::Shows::EditorLines);
    editor_bench(bench);
    for (auto _ : state) {
        bench.root.update([&](RootView& view, ui::Context<RootView>& cx) {
            view.tick += 6;  // the next blink phase
            ui::Div lines = bench.editor_lines(*bench.window, cx);
            benchmark::DoNotOptimize(lines.node());
        });
    }
}
BENCHMARK(BM_EditorLinesBlink)->Unit(benchmark::kMicrosecond);

void BM_EditorLinesBlinkFrame(benchmark::State& state) {
    Bench bench(Bench::Shows::EditorLines);
    editor_bench(bench);
    bench.window->refresh();
    bench.window->draw();
    for (auto _ : state) {
        bench.change([](RootView& view) { view.tick += 6; });
        bench.window->refresh();
        bench.window->draw();
    }
}
BENCHMARK(BM_EditorLinesBlinkFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
