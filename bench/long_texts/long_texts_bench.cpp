// Texts no window is wide or tall enough for, in a half-screen main window (900 × 600) drawn by its own
// render: a one-line command of 100 KB (one word) in the approval dock, the same command in the decision
// note of the conversation, an answer that is one line of 10 MB, and a paste of 5 MB in the composer. For
// each, the frame that first shows it, then steady frames. Targets, on one core: the first frame under
// 50 ms, each later frame under 16 ms, and the memory the window grew by at most three times the text.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "../support/bench_targets.hpp"
#include "../support/bench_window.hpp"
#include "state/root_view.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::shell::RootView;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

double thread_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The process's resident memory in bytes.
double resident_bytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

std::string word(std::size_t bytes) { return std::string(bytes, 'A'); }

std::string log_line(std::size_t bytes) {
    std::string line = "{\"type\":\"event\",\"data\":\"";
    for (int i = 0; line.size() < bytes; ++i) line += "chunk-" + std::to_string(i) + ",";
    return line + "\"}";
}

std::string paste(std::size_t bytes) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i)
        text += "2026-01-01 12:00:" + std::to_string(i % 60) + " worker " + std::to_string(i) + " finished\n";
    return text;
}

enum Shape { DockWord = 0, NoteWord = 1, EventLine = 2, Paste = 3 };
const char* const kNames[] = {"a 100 KB word in the dock", "a 100 KB word in a note", "a 10 MB event line",
                              "a 5 MB paste"};

void BM_LongText(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(0));
    bench_support::BenchFolder dir;
    std::filesystem::create_directories(dir / "p0");
    std::filesystem::current_path(dir / "home");
    auto services = bench_support::offline_window_services();
    services.start_thread = [](std::function<void()>) {};
    vantorel::shell::install_window_services(services);
    bench_support::RootWindow win;
    win.open({900, 600});
    win.root().update([&](RootView& v, ui::Context<RootView>& cx) {
        v.signed_in = true;
        v.onboarding_open = false;
        v.pane_roots[0] = (dir / "p0").string();
        v.messages = {{ChatRole::User, "run it"}, {ChatRole::Assistant, "Running the command."}};
        cx.notify();
    });
    win.settle();

    const std::string command = "echo " + word(100 * 1024);
    std::size_t bytes = command.size();
    const double memory_before = resident_bytes();
    const double start = thread_ms();
    win.root().update([&](RootView& v, ui::Context<RootView>& cx) {
        switch (shape) {
            case DockWord: v.pending_command = command; break;
            case NoteWord: v.messages.push_back({ChatRole::Assistant, "✕ Denied: " + command}); break;
            case EventLine: {
                std::string line = log_line(10 * 1024 * 1024);
                bytes = line.size();
                v.messages.push_back({ChatRole::Assistant, std::move(line)});
                break;
            }
            case Paste: {
                std::string text = paste(5 * 1024 * 1024);
                bytes = text.size();
                v.set_input(std::move(text));
                v.input_focused = true;
                break;
            }
        }
        cx.notify();
    });
    win.frame();
    const double first_ms = thread_ms() - start;
    double frames_ms = 0, worst_ms = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        const double at = thread_ms();
        win.frame();
        const double took = thread_ms() - at;
        frames_ms += took;
        worst_ms = std::max(worst_ms, took);
        ++frames;
    }
    const double grown = std::max(0.0, resident_bytes() - memory_before);
    state.counters["first_ms"] = first_ms;
    state.counters["worst_ms"] = worst_ms;
    state.counters["grown_per_byte"] = grown / static_cast<double>(bytes);
    const std::string name = kNames[shape];
    bench_support::report_target(name + ": first frame ms", first_ms, bench_support::Better::Lower, 50);
    bench_support::report_target(name + ": worst later frame ms", worst_ms, bench_support::Better::Lower, 16);
    bench_support::report_target(name + ": memory grown per byte of text", grown / static_cast<double>(bytes),
                                 bench_support::Better::Lower, 3);
    (void)frames_ms;
    (void)frames;
}
BENCHMARK(BM_LongText)->Unit(benchmark::kMillisecond)->DenseRange(0, 3)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
