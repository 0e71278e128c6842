// The terminal's two hot paths. Output: program output of each script fed in 8,192-byte chunks through the
// reader thread's step (parser lock, the output filter, the text writer, libvterm, the scrollback ring,
// taking the answers to queries) into a 14 × 80 screen whose scrollback is already full, so every scrolled
// line replaces the oldest, beside libvterm alone fed the same chunks and keeping its scrolled-off rows
// too. The scripts: ASCII text; real mixed output (colour listings of system folders and of a folder of
// Korean file names, Korean text, and a full-screen editor paging through that text, with its cursor
// updates); Korean text; Chinese and Japanese text; and emoji, alone and in the sequences programs print
// (a variation selector, a skin tone, joined people, flags). Targets: the session's feed at least 0.95
// times libvterm alone's throughput for every script (what the session adds per chunk costs at most 5 %),
// and at least 12 MB/s on one core for the mixed output. Snapshot: the panel's per-frame copy of the
// screen while scrolled back (target: under 0.2 ms).
//
// Wall times on a shared machine wander; instruction counts do not. Each side's feed is a function of its
// own, so callgrind can count it alone (one run of each side, the scripts picked by the filter):
//   valgrind --tool=callgrind --toggle-collect='*ModelFeed::feed*' --toggle-collect='*AloneFeed::feed*'
//            terminal_bench --benchmark_filter=Korean --benchmark_repetitions=1 --benchmark_min_time=0.0001
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <algorithm>
#include <map>
#include <span>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../support/bench_targets.hpp"
#include "i18n_table.hpp"
#include "session_parts.hpp"
#include "testing/temp_dir.hpp"

namespace {

using terminal::ScreenModel;
using vantorel_core::Language;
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
const std::string& real_output() {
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

// The output's line feeds made the CR LF a terminal gets.
std::string with_terminal_line_ends(std::string_view text) {
    std::string converted;
    converted.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

// `text` repeated to about 1.5 MB.
std::string repeated(const std::string& text) {
    std::string out;
    while (!text.empty() && out.size() < (3u << 19))
        out += text;
    return out;
}

// The program's texts in `languages`, one per line, as `cat` of a document in them prints it; a text with
// a byte that is not ASCII is left out when `ascii_only`.
std::string texts_in(std::span<const Language> languages, bool ascii_only = false) {
    const auto is_ascii = [](std::string_view line) {
        return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    std::string text;
    for (const Language language : languages) {
        for (const auto& row : vantorel_core::i18n_detail::ui_text_rows()) {
            const std::string_view line = row.texts[language];
            if (line.empty() || (ascii_only && !is_ascii(line)))
                continue;
            text.append(line);
            text += '\n';
        }
    }
    return with_terminal_line_ends(text);
}

// About 1.5 MB of English text, ASCII alone: the output the session's own work is smallest beside.
const std::string& ascii_output() {
    static const std::string output = repeated(texts_in(std::array{Language{Language::English}}, true));
    return output;
}

// About 1.5 MB of Korean text alone, as `cat` of a Korean document prints it: wide characters all along the
// rows, few ASCII spaces and marks.
const std::string& korean_output() {
    static const std::string output = repeated(texts_in(std::array{Language{Language::Korean}}));
    return output;
}

// About 1.5 MB of Chinese (simplified and traditional) and Japanese text: ideographs, kana and full-width
// marks.
const std::string& cjk_output() {
    static const std::string output = repeated(texts_in(std::array{
        Language{Language::SimplifiedChinese}, Language{Language::TraditionalChinese}, Language{Language::Japanese}}));
    return output;
}

// About 1.5 MB of emoji as chat logs and test runners print them: lines of emoji between spaces, most of
// them one wide character, the rest a character with a variation selector or a skin tone, people joined
// by zero-width joiners, flags, and a few words between. The order is fixed, so every run feeds the same.
const std::string& emoji_output() {
    static const std::string output = [] {
        static constexpr std::string_view plain[] = {
            "😀", "😂", "🚀", "🔥", "🎉", "✨", "✅", "❌", "📦", "🐛",
            "💡", "🔧", "📝", "👍", "🙏", "🌟", "⭐", "🍕", "🐍", "🦀",
            "💥", "🧪", "📈", "🔒", "⚡", "🎯", "👀", "🤖", "💬", "🧵",
        };
        // A heart, a sun, a check mark and a warning sign each with the emoji variation selector; two
        // hands with skin tones; a woman at a computer and a family joined by zero-width joiners; a
        // rainbow flag; three country flags.
        static constexpr std::string_view sequences[] = {
            "\u2764\uFE0F",          "\u2600\uFE0F",          "\u2714\uFE0F",
            "\u26A0\uFE0F",          "\U0001F44D\U0001F3FD",  "\U0001F44B\U0001F3FB",
            "\U0001F469\u200D\U0001F4BB",                      "\U0001F468\u200D\U0001F469\u200D\U0001F467",
            "\U0001F3F3\uFE0F\u200D\U0001F308",               "\U0001F1F0\U0001F1F7",
            "\U0001F1EF\U0001F1F5",  "\U0001F1FA\U0001F1F8",
        };
        static constexpr std::string_view words[] = {"ok", "passed", "deploy", "build", "done"};
        std::string text;
        std::uint32_t seed = 12345;
        const auto next = [&seed](std::uint32_t bound) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % bound;
        };
        for (int line = 0; line < 2000; ++line) {
            const std::uint32_t count = 8 + next(32);
            for (std::uint32_t k = 0; k < count; ++k) {
                if (k > 0)
                    text += ' ';
                const std::uint32_t kind = next(10);
                if (kind < 7)
                    text += plain[next(std::size(plain))];
                else if (kind < 9)
                    text += sequences[next(std::size(sequences))];
                else
                    text += words[next(std::size(words))];
            }
            text += '\n';
        }
        return repeated(with_terminal_line_ends(text));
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
    [[gnu::noinline]] void feed(const std::string& output) {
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

    [[gnu::noinline]] void feed(const std::string& output) {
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

// One script's output, fed by the session and by libvterm alone.
struct Script {
    const char* name;
    const char* what;
    const std::string& (*output)();
};

constexpr Script scripts[] = {
    {"Ascii", "ASCII text", &ascii_output},
    {"Mixed", "real output", &real_output},
    {"Korean", "Korean text", &korean_output},
    {"Cjk", "Chinese and Japanese text", &cjk_output},
    {"Emoji", "emoji", &emoji_output},
};

template <class Feed>
void feed_benchmark(benchmark::State& state, const Script& script) {
    const std::string& output = script.output();
    Feed feed;
    for (auto _ : state)
        feed.feed(output);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * output.size()));
}

std::string session_name(const Script& script) {
    return std::string("BM_Feed") + script.name;
}
std::string alone_name(const Script& script) {
    return std::string("BM_Feed") + script.name + "LibvtermAlone";
}

void register_feeds() {
    for (const Script& script : scripts) {
        benchmark::RegisterBenchmark(session_name(script).c_str(), &feed_benchmark<ModelFeed>, script)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(alone_name(script).c_str(), &feed_benchmark<AloneFeed>, script)
            ->Unit(benchmark::kMillisecond);
    }
}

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

// The repetitions of the feeds are interleaved at random, so a slower stretch of a shared machine falls on
// both sides of each ratio. Twelve repetitions unless the command line asks for others.
int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string defaults[] = {"--benchmark_enable_random_interleaving=true", "--benchmark_repetitions=12",
                              "--benchmark_report_aggregates_only=true"};
    for (std::size_t i = 0; i < std::size(defaults); ++i)
        args.insert(args.begin() + 1 + static_cast<std::ptrdiff_t>(i), defaults[i].data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    register_feeds();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bool met = true;
    for (const Script& script : scripts) {
        const auto model = reporter.medians.find(session_name(script));
        const auto alone = reporter.medians.find(alone_name(script));
        if (model == reporter.medians.end() || alone == reporter.medians.end() || alone->second <= 0)
            continue;
        char what[160];
        std::snprintf(what, sizeof what,
                      "terminal output, %.1f MB of %s: the session's feed per libvterm alone's throughput (medians)",
                      static_cast<double>(script.output().size()) / 1e6, script.what);
        met &= bench_support::report_target(what, model->second / alone->second, bench_support::Better::Higher, 0.95);
        if (std::string_view(script.name) == "Mixed")
            met &= bench_support::report_target("terminal output, real output: the session's feed in MB/s",
                                                model->second / 1e6, bench_support::Better::Higher, 12);
    }
    return met ? 0 : 1;
}
