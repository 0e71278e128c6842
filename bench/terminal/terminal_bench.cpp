// The terminal's two hot paths. Output: mixed build output fed in 8,192-byte chunks through the reader
// thread's step (parser lock, the output filter, libvterm, the scrollback ring, taking the answers to
// queries) into a 14 × 80 screen whose scrollback is already full, so every scrolled line replaces the
// oldest (targets: at least 12 MB/s on one core, and at least 0.9 times libvterm alone on the same
// output in the same run). Snapshot: the panel's per-frame copy of the screen while scrolled back
// (target: under 0.2 ms).
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <cstdint>
#include <string>
#include <vector>

#include "session_parts.hpp"

namespace {

using terminal::ScreenModel;
using terminal::detail::SharedScreen;

constexpr std::uint16_t rows = 14;
constexpr std::uint16_t cols = 80;
constexpr std::size_t chunk_size = 8192;

// About a megabyte of what a build, a test run and a few full-screen redraws print.
std::string mixed_output() {
    const char* files[] = {"src/screen_model.cpp", "libs/agent/src/turn_runner.cpp", "app/main.cpp",
                           "platform/process/src/command.cpp", "tests/session_test.cpp"};
    std::string out;
    std::uint32_t state = 12345;
    auto next = [&](std::uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    for (int i = 0; out.size() < (1u << 20); ++i) {
        const char* file = files[next(5)];
        switch (next(8)) {
            case 0:
                out += "\x1b[1;32m[" + std::to_string(i % 400) + "/400]\x1b[0m Building CXX object " + file + ".o\r\n";
                break;
            case 1:
                out += std::string("\x1b[1m") + file + ":" + std::to_string(next(900)) +
                       ":7: \x1b[1;35mwarning:\x1b[0m unused variable \x1b[1m'x'\x1b[0m [-Wunused]\r\n";
                break;
            case 2:
                out += "\x1b[38;5;" + std::to_string(next(256)) + "m" + "test\tcase\t" + std::to_string(i) +
                       "\x1b[0m\tpassed\r\n";
                break;
            case 3:
                out += "\x1b[38;2;" + std::to_string(next(256)) + ";" + std::to_string(next(256)) + ";90m" +
                       "rgb progress " + std::to_string(next(100)) + "%\x1b[0m\r\n";
                break;
            case 4:
                out += "빌드 완료: 경고 " + std::to_string(next(9)) + "개, 오류 없음 — 한글 출력 확인\r\n";
                break;
            case 5:
                out += "downloading " + std::to_string(next(100)) + "%\r\x1b[Kdownloaded\r\n";
                break;
            case 6:
                if (next(16) == 0)
                    out += "\x1b[2J\x1b[H";
                out += "\x1b[5;10H\x1b[7m status \x1b[0m\x1b[14;1H\r\n";
                break;
            default:
                out += "    at frame #" + std::to_string(i) + " in " + file + "\r\n";
                break;
        }
    }
    return out;
}

void fill_scrollback(SharedScreen& screen) {
    std::string lines;
    for (std::size_t i = 0; i < ScreenModel::scrollback_limit + rows; ++i)
        lines += "\x1b[36mfiller line " + std::to_string(i) + "\x1b[0m with some text to make it wide\r\n";
    terminal::detail::feed_chunk(screen, lines);
}

void BM_FeedMixedOutput(benchmark::State& state) {
    const std::string output = mixed_output();
    SharedScreen screen(rows, cols);
    fill_scrollback(screen);
    for (auto _ : state) {
        for (std::size_t at = 0; at < output.size(); at += chunk_size)
            terminal::detail::feed_chunk(screen, std::string_view(output).substr(at, chunk_size));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * output.size()));
}
BENCHMARK(BM_FeedMixedOutput)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// For comparison: libvterm alone on the same output, its scrolled-off lines handed to a callback that
// keeps nothing. The difference to the benchmark above is the session's own work.
void BM_FeedLibvtermAlone(benchmark::State& state) {
    const std::string output = mixed_output();
    VTerm* vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    static const VTermScreenCallbacks callbacks = {
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop = nullptr,
        .bell = nullptr,
        .resize = nullptr,
        .sb_pushline = [](int, const VTermScreenCell* cells, void*) {
            benchmark::DoNotOptimize(cells);
            return 1;
        },
        .sb_popline = nullptr,
    };
    vterm_screen_set_callbacks(screen, &callbacks, nullptr);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
    for (auto _ : state) {
        for (std::size_t at = 0; at < output.size(); at += chunk_size) {
            const auto chunk = std::string_view(output).substr(at, chunk_size);
            vterm_input_write(vt, chunk.data(), chunk.size());
        }
    }
    vterm_free(vt);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * output.size()));
}
BENCHMARK(BM_FeedLibvtermAlone)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SnapshotScrolledBack(benchmark::State& state) {
    SharedScreen screen(rows, cols);
    fill_scrollback(screen);
    terminal::detail::feed_chunk(screen, mixed_output().substr(0, 64 * 1024));
    // Half scrollback, half live rows, as when the user has just started scrolling back.
    screen.with([](ScreenModel& model) { model.set_scrollback(7); });
    for (auto _ : state) {
        terminal::TerminalSnapshot snapshot;
        screen.with([&](ScreenModel& model) { snapshot = model.snapshot(); });
        benchmark::DoNotOptimize(snapshot.cells.data());
    }
}
BENCHMARK(BM_SnapshotScrolledBack)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
