// The terminal's two hot paths. Output: real program output (colour listings of system folders and of a
// folder of Korean file names, Korean text, and a full-screen editor paging through that text, with its
// cursor updates) fed in 8,192-byte chunks through the reader thread's step (parser lock, the output
// filter, the text writer, libvterm, the scrollback ring, taking the answers to queries) into a 14 × 80
// screen whose scrollback is already full, so every scrolled line replaces the oldest (targets: at least
// 12 MB/s on one core, and at least 0.9 times libvterm alone on the same output in the same run, libvterm
// keeping its scrolled-off rows too; the program ends with that ratio, for this mixed output and for Korean
// text alone). Snapshot: the panel's per-frame copy of the screen while scrolled
// back (target: under 0.2 ms).
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <algorithm>
#include <map>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "i18n_table.hpp"
#include "session_parts.hpp"
#include "testing/temp_dir.hpp"

namespace {

using terminal::ScreenModel;
using terminal::detail::SharedScreen;

constexpr std::uint16_t rows = 14;
constexpr std::uint16_t cols = 80;
constexpr std::size_t chunk_size = 8192;

// What a shell command prints, its line feeds made the CR LF a terminal gets; empty when it fails.
std::string output_of(const std::string& command, bool terminal_line_ends) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        ::pclose(pipe);
    }
    if (!terminal_line_ends)
        return out;
    std::string converted;
    converted.reserve(out.size() + out.size() / 16);
    for (const char c : out) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

// The program's own Korean texts, one per line, and as the names of files in `folder`.
std::string korean_texts(const std::filesystem::path& folder) {
    std::string all;
    int n = 0;
    for (const auto& row : vantorel_core::i18n_detail::ui_text_rows()) {
        const std::string_view text = row.texts[vantorel_core::Language::Korean];
        if (text.empty())
            continue;
        all.append(text);
        all += '\n';
        std::string name;
        for (const char c : text.substr(0, 90))
            name += (c == '/' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
        if (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0xC0) name.pop_back();
        ++n;
        testing_support::write_file(folder / (std::to_string(n) + "-" + name), std::string(n % 5000, 'x'));
    }
    return all;
}

// About 1.5 MB of real output; what a missing program would print is left out.
std::string real_output() {
    static const std::string output = [] {
        testing_support::TempDir dir;
        const std::filesystem::path names = dir / "이름";
        std::filesystem::create_directories(names);
        testing_support::write_file(dir / "texts.txt", korean_texts(names));
        std::string listings = output_of("ls -l --color=always /usr/bin /usr/lib/x86_64-linux-gnu /usr/include 2>/dev/null", true);
        const std::string korean_listing = output_of("ls -l --color=always '" + names.string() + "'", true);
        const std::string text = output_of("cat '" + (dir / "texts.txt").string() + "'", true);
        // vim in a pseudo-terminal of the screen's size, paging through the Korean text and back.
        std::string editor;
        if (std::system("command -v vim >/dev/null 2>&1 && command -v script >/dev/null 2>&1") == 0) {
            std::string keys;
            for (int i = 0; i < 60; ++i) keys += "\x06";  // Ctrl-F
            for (int i = 0; i < 60; ++i) keys += "\x02";  // Ctrl-B
            keys += ":q!\r";
            testing_support::write_file(dir / "keys", keys);
            editor = output_of("cd '" + dir.path().string() + "' && script -q -e -c "
                               "\"stty rows 14 cols 80; TERM=xterm-256color vim -u NONE -N -n -i NONE texts.txt\" "
                               "/dev/null < keys", false);
        }
        std::string out;
        while (out.size() < (3u << 19)) {
            out += listings.substr(0, 200000);
            out += korean_listing;
            out += text;
            out += editor;
            out += "\x1b[0m";
            if (listings.empty() && korean_listing.empty() && text.empty() && editor.empty())
                break;
        }
        return out;
    }();
    return output;
}

// About 1.5 MB of Korean text alone, as `cat` of a Korean document prints it: wide characters all along the
// rows, few ASCII spaces and marks.
std::string korean_output() {
    static const std::string output = [] {
        testing_support::TempDir dir;
        const std::filesystem::path names = dir / "이름";
        std::filesystem::create_directories(names);
        std::string text;
        for (const char c : korean_texts(names)) {
            if (c == '\n') text += '\r';
            text += c;
        }
        std::string out;
        while (!text.empty() && out.size() < (3u << 19))
            out += text;
        return out;
    }();
    return output;
}

void fill_scrollback(SharedScreen& screen) {
    std::string lines;
    for (std::size_t i = 0; i < ScreenModel::scrollback_limit + rows; ++i)
        lines += "\x1b[36mfiller line " + std::to_string(i) + "\x1b[0m with some text to make it wide\r\n";
    terminal::detail::feed_chunk(screen, lines);
}

// The session's side: the reader thread's step for each chunk, into a screen whose scrollback is full.
class ModelFeed {
  public:
    ModelFeed() { fill_scrollback(screen_); }
    void feed(const std::string& output) {
        for (std::size_t at = 0; at < output.size(); at += chunk_size)
            terminal::detail::feed_chunk(screen_, std::string_view(output).substr(at, chunk_size));
    }

  private:
    SharedScreen screen_{rows, cols};
};

// For comparison: libvterm alone on the same output, its scrolled-off rows kept whole (cells as libvterm
// gives them) in a ring of the same length. The difference to the session's side is the session's own work.
class AloneFeed {
  public:
    AloneFeed() : vt_(vterm_new(rows, cols)) {
        vterm_set_utf8(vt_, 1);
        VTermScreen* screen = vterm_obtain_screen(vt_);
        vterm_screen_set_callbacks(screen, &callbacks, this);
        vterm_screen_enable_altscreen(screen, 1);
        vterm_screen_reset(screen, 1);
    }
    ~AloneFeed() { vterm_free(vt_); }
    AloneFeed(const AloneFeed&) = delete;
    AloneFeed& operator=(const AloneFeed&) = delete;

    void feed(const std::string& output) {
        for (std::size_t at = 0; at < output.size(); at += chunk_size) {
            const auto chunk = std::string_view(output).substr(at, chunk_size);
            vterm_input_write(vt_, chunk.data(), chunk.size());
        }
        benchmark::DoNotOptimize(ring_.data());
    }

  private:
    static int push_line(int count, const VTermScreenCell* cells, void* user) {
        auto* self = static_cast<AloneFeed*>(user);
        std::memcpy(self->ring_.data() + self->next_ * cols, cells,
                    sizeof(VTermScreenCell) * static_cast<std::size_t>(std::min<int>(count, cols)));
        self->next_ = (self->next_ + 1) % ScreenModel::scrollback_limit;
        return 1;
    }
    static constexpr VTermScreenCallbacks callbacks = {
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop = nullptr,
        .bell = nullptr,
        .resize = nullptr,
        .sb_pushline = &AloneFeed::push_line,
        .sb_popline = nullptr,
        .sb_clear = nullptr,
    };
    VTerm* vt_;
    std::vector<VTermScreenCell> ring_ = std::vector<VTermScreenCell>(ScreenModel::scrollback_limit * cols);
    std::size_t next_ = 0;
};

void BM_FeedMixedOutput(benchmark::State& state) {
    const std::string& output = real_output();
    ModelFeed model;
    for (auto _ : state)
        model.feed(output);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * output.size()));
}
BENCHMARK(BM_FeedMixedOutput)->Unit(benchmark::kMillisecond)->Repetitions(12)->ReportAggregatesOnly(true);

void BM_FeedLibvtermAlone(benchmark::State& state) {
    const std::string& output = real_output();
    AloneFeed alone;
    for (auto _ : state)
        alone.feed(output);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * output.size()));
}
BENCHMARK(BM_FeedLibvtermAlone)->Unit(benchmark::kMillisecond)->Repetitions(12)->ReportAggregatesOnly(true);

void BM_FeedKoreanOutput(benchmark::State& state) {
    const std::string& output = korean_output();
    ModelFeed model;
    for (auto _ : state)
        model.feed(output);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * output.size()));
}
BENCHMARK(BM_FeedKoreanOutput)->Unit(benchmark::kMillisecond)->Repetitions(12)->ReportAggregatesOnly(true);

void BM_FeedKoreanLibvtermAlone(benchmark::State& state) {
    const std::string& output = korean_output();
    AloneFeed alone;
    for (auto _ : state)
        alone.feed(output);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * output.size()));
}
BENCHMARK(BM_FeedKoreanLibvtermAlone)->Unit(benchmark::kMillisecond)->Repetitions(12)->ReportAggregatesOnly(true);

void BM_SnapshotScrolledBack(benchmark::State& state) {
    SharedScreen screen(rows, cols);
    fill_scrollback(screen);
    terminal::detail::feed_chunk(screen, real_output().substr(0, 64 * 1024));
    // Half scrollback, half live rows, as when the user has just started scrolling back.
    screen.with([](ScreenModel& model) { model.set_scrollback(7); });
    for (auto _ : state) {
        terminal::TerminalSnapshot snapshot;
        screen.with([&](ScreenModel& model) { snapshot = model.snapshot(); });
        benchmark::DoNotOptimize(snapshot.cells.data());
    }
}
BENCHMARK(BM_SnapshotScrolledBack)->Unit(benchmark::kMicrosecond);

// Keeps the medians of the two feeds' throughputs for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (run.aggregate_name == "median" && rate != run.counters.end())
                medians[run.run_name.function_name] = rate->second.value;
        }
    }
    std::map<std::string, double> medians;
};

}  // namespace

// The repetitions of the two feeds are interleaved at random, so a slower stretch of a shared machine falls
// on both sides of the ratio.
int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto print_ratio = [&](const char* model_name, const char* alone_name, const char* what, std::size_t size) {
        const auto model = reporter.medians.find(model_name);
        const auto alone = reporter.medians.find(alone_name);
        if (model != reporter.medians.end() && alone != reporter.medians.end() && alone->second > 0)
            std::printf("terminal output, %.1f MB of %s: the session's feed at %.2f times libvterm alone's "
                        "throughput (medians; target >= 0.9)\n",
                        static_cast<double>(size) / 1e6, what, model->second / alone->second);
    };
    print_ratio("BM_FeedMixedOutput", "BM_FeedLibvtermAlone", "real output", real_output().size());
    print_ratio("BM_FeedKoreanOutput", "BM_FeedKoreanLibvtermAlone", "Korean text", korean_output().size());
    return 0;
}
