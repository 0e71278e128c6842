// The text input and the editor lines, per frame. Targets, on one core:
//   the composer input holding 64 KB, unchanged and unselected: under 1 ms per frame of the element (one
//   fingerprint, one text comparison, no shaping);
//   60 visible lines of a 400,000-byte file rebuilt for a caret blink: under 3 ms;
//   the whole main window, 1600 × 1000, with 1 MB in the composer (one word, or 20,000 lines of a log): the
//   frame of a keystroke (typed through the window's key path, then laid out, painted and rasterized as the
//   desktop back end does) and of a caret blink within 16 ms. The first frame after pasting the megabyte is
//   printed too: it shapes all of it once.
// The "Frame" variants draw the whole headless window (layout and paint as well) for comparison.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/bench_window.hpp"
#include "handlers/text_input_handlers.hpp"
#include "platform/ui/list.hpp"
#include "platform/ui/paint.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "widgets/caret.hpp"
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
                return ui::div().w(ui::px(600)).child(vantorel::dialogs::render_text_input(view, "…", w, cx, vantorel::handlers::place_input_cursor));
            return editor_lines(w, cx);
        });
        window = &win.window();
    }

    ui::Div editor_lines(ui::Window& w, ui::Context<RootView>& cx) {
        ui::Div column = ui::div().flex().flex_col().w(ui::px(880));
        if (!line_starts)
            return column;
        vantorel::dialogs::EditorLineContext context{line_starts, kFileBytes, cx.weak_entity(),
                                                     vantorel::handlers::place_editor_cursor,
                                                     vantorel::handlers::drag_editor_selection};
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
            ui::Div element = vantorel::dialogs::render_text_input(view, "…", *bench.window, cx,
                                                                           vantorel::handlers::place_input_cursor);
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

// ---- 1 MB in the composer of the whole window ----

constexpr std::size_t kPastedBytes = 1024 * 1024;
constexpr std::size_t kPastedLines = 20'000;

enum class Pasted { OneWord, LogLines };

// A megabyte without a space (a minified line or an encoded blob), or 20,000 lines of a log.
std::string pasted_text(Pasted shape, int variant = 0) {
    std::string text;
    text.reserve(kPastedBytes + 128);
    if (shape == Pasted::OneWord) {
        const std::string piece = "aGVsbG8td29ybGQtMDEyMzQ1Njc4OQ" + std::to_string(variant);
        while (text.size() < kPastedBytes)
            text += piece;
        text.resize(kPastedBytes);
        return text;
    }
    const std::size_t per_line = kPastedBytes / kPastedLines;
    for (std::size_t i = 0; i < kPastedLines; ++i) {
        std::string line = "2024-05-0" + std::to_string(variant % 10) + " 12:00:" + std::to_string(i % 60) +
                           " ERROR worker[" + std::to_string(i % 97) + "] request " + std::to_string(i) +
                           " failed: connection reset";
        line.resize(per_line - 1, ' ');
        text += line + "\n";
    }
    return text;
}

// The main window as a person sees it, with its composer focused; frames are rasterized like the desktop
// back end rasterizes them (only what changed).
struct MainWindow {
    bench_support::BenchFolder dir;
    bench_support::RootWindow win;
    platform::ui::KeptRaster raster;

    MainWindow() {
        std::filesystem::current_path(dir / "project");
        vantorel::shell::install_window_services(bench_support::offline_window_services());
        win.open({1600, 1000});
        win.root().update([](RootView& view, ui::Context<RootView>&) { vantorel::handlers::focus_input(view); });
        win.settle();
        frame();
    }
    void frame() {
        win.window().draw();
        raster.update(win.window().scene(), win.window().viewport_size());
    }
    // What the window's loop draws for the change, rasterized the same way.
    void turn() {
        win.turn();
        raster.update(win.window().scene(), win.window().viewport_size());
    }
    void paste(const std::string& text) {
        win.backend().fake_services().clipboard = text;
        win.window().handle_key_down(ui::Keystroke::parse("ctrl-v"));
        frame();
    }
    std::size_t input_size() {
        std::size_t size = 0;
        win.root().update([&](RootView& view, ui::Context<RootView>&) { size = view.input.size(); });
        return size;
    }
};

// Typing in the middle of the pasted text: a letter, then a backspace, each a keystroke of its own frame.
void BM_KeystrokeFrame1MB(benchmark::State& state) {
    const Pasted shape = static_cast<Pasted>(state.range(0));
    MainWindow main;
    main.paste(pasted_text(shape));
    if (main.input_size() + 2 < pasted_text(shape).size()) {
        state.SkipWithError("the paste did not reach the composer");
        return;
    }
    main.win.root().update([](RootView& view, ui::Context<RootView>&) {
        view.input_set_cursor(view.input.size() / 2, vantorel_core::SelectionMode::Collapse);
    });
    main.frame();
    bool letter = true;
    for (auto _ : state) {
        main.win.window().handle_key_down(ui::Keystroke::parse(letter ? "x" : "backspace"));
        main.frame();
        letter = !letter;
    }
    state.SetLabel(shape == Pasted::OneWord ? "one word" : "20,000 lines");
}
BENCHMARK(BM_KeystrokeFrame1MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Typing at the end of it, where the caret is after the paste.
void BM_KeystrokeAtEndFrame1MB(benchmark::State& state) {
    const Pasted shape = static_cast<Pasted>(state.range(0));
    MainWindow main;
    main.paste(pasted_text(shape));
    bool letter = true;
    for (auto _ : state) {
        main.win.window().handle_key_down(ui::Keystroke::parse(letter ? "x" : "backspace"));
        main.frame();
        letter = !letter;
    }
    state.SetLabel(shape == Pasted::OneWord ? "one word" : "20,000 lines");
}
BENCHMARK(BM_KeystrokeAtEndFrame1MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The caret's blink: the next phase of the update loop's ticks, nothing else changed (the window repaints
// the caret alone, as its loop does).
void BM_CaretBlinkFrame1MB(benchmark::State& state) {
    const Pasted shape = static_cast<Pasted>(state.range(0));
    MainWindow main;
    main.paste(pasted_text(shape));
    for (auto _ : state) {
        main.win.root().update([](RootView& view, ui::Context<RootView>&) {
            view.tick += vantorel::dialogs::kCaretBlinkTicks;
            view.caret_blink.set(vantorel::dialogs::caret_blink_at(view.tick));
        });
        main.turn();
    }
    state.SetLabel(shape == Pasted::OneWord ? "one word" : "20,000 lines");
}
BENCHMARK(BM_CaretBlinkFrame1MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Ctrl+V of a megabyte never seen before into the empty composer, and the frame that shows it.
void BM_FirstFrameAfterPaste1MB(benchmark::State& state) {
    const Pasted shape = static_cast<Pasted>(state.range(0));
    MainWindow main;
    int variant = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string text = pasted_text(shape, ++variant);
        main.win.root().update([](RootView& view, ui::Context<RootView>& cx) {
            view.clear_input();
            cx.notify();
        });
        main.frame();
        state.ResumeTiming();
        main.paste(text);
    }
    state.SetLabel(shape == Pasted::OneWord ? "one word" : "20,000 lines");
}
BENCHMARK(BM_FirstFrameAfterPaste1MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
