// Runs the grep tool and ripgrep (hidden files included like the tool) with the same pattern over a
// generated tree of 20,000 files and about 200 MB, side by side in one run. The figure that matters
// is the time of a whole process running the tool once on the default file pool over that of `rg`
// with its default threads (target: at most 1); it is printed at the end with the same ratio for a
// pool of one thread and for `rg -j1`, each the median of several runs in turn. BM_GrepTool/<threads>
// is the tool alone, in this process. Run it also under `taskset -c 0` and `taskset -c 0,1`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "../support/program_run.hpp"
#include "agent/tools/search_tools.hpp"
#include "base/work_pool.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFiles = 20'000;
constexpr std::size_t kFileBytes = 10'000;  // 20,000 × 10 kB = 200 MB
constexpr const char* kPattern = "frobnicate_[0-9]+\\(";

fs::path tree_root() { return fs::temp_directory_path() / "vantorel-grep-bench"; }

// Source-like lines; one file in a hundred holds a line the pattern finds.
void generate_tree(const fs::path& root) {
    if (fs::exists(root / ".complete")) return;
    fs::remove_all(root);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&](std::size_t n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::size_t>(state % n);
    };
    const char* words[] = {"let", "value", "return", "struct", "impl", "match", "config", "buffer", "self", "parse",
                           "error", "result", "iter", "map", "into", "String", "Vec", "Option", "fn", "pub"};
    for (std::size_t i = 0; i < kFiles; ++i) {
        const fs::path dir = root / ("pkg" + std::to_string(i / 500)) / ("mod" + std::to_string(i % 10));
        fs::create_directories(dir);
        std::string text;
        text.reserve(kFileBytes + 100);
        while (text.size() < kFileBytes) {
            std::string line(next(8) * 4, ' ');
            const std::size_t count = 3 + next(9);
            for (std::size_t w = 0; w < count; ++w) {
                line += words[next(std::size(words))];
                line += w + 1 < count ? " " : ";";
            }
            text += line + "\n";
        }
        if (i % 100 == 0) text += "    frobnicate_" + std::to_string(i) + "(value);\n";
        std::ofstream(dir / ("file" + std::to_string(i) + ".rs"), std::ios::binary) << text;
    }
    std::ofstream(root / ".complete") << "";
}

agent::ToolOutput run_tool(const fs::path& root) {
    const agent::Json arguments = {{"pattern", kPattern}, {"max_results", 1'000'000}};
    return agent::run_grep_tool(arguments, root);
}

bool run_ripgrep(const fs::path& root, bool one_thread) {
    std::vector<std::string> args{"rg"};
    if (one_thread) args.emplace_back("-j1");
    for (const char* arg : {"--hidden", "--no-messages", "-n", kPattern}) args.emplace_back(arg);
    args.push_back(root.string());
    return bench_support::run_program(std::move(args), bench_support::null_output());
}

// This program running the tool once in a process of its own, on a pool of `threads` (0: the default).
bool run_tool_process(std::size_t threads) {
    return bench_support::run_program({"/proc/self/exe", "--grep-once", std::to_string(threads)},
                                      bench_support::null_output());
}

void BM_GrepTool(benchmark::State& state) {
    vantorel_core::set_file_pool_size(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(run_tool(tree_root()));
    state.counters["threads"] = static_cast<double>(vantorel_core::file_pool()->size());
    vantorel_core::set_file_pool_size(0);
}
BENCHMARK(BM_GrepTool)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Ripgrep(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(run_ripgrep(tree_root(), state.range(0) == 1));
}
BENCHMARK(BM_Ripgrep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

template <class F>
double seconds_of(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--grep-once") {
        vantorel_core::set_file_pool_size(std::stoul(argv[2]));
        const auto result = run_tool(tree_root());
        std::fwrite(result.text.data(), 1, result.text.size(), stdout);
        return 0;
    }
    generate_tree(tree_root());
    const auto result = run_tool(tree_root());
    std::printf("grep tool: %.40s…\n", result.text.c_str());
    run_ripgrep(tree_root(), false);  // warms the page cache for both
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Whole processes in turn, so that a busy machine slows them alike.
    std::vector<double> tool, tool_one, rg, rg_one;
    for (int i = 0; i < 7; ++i) {
        tool.push_back(seconds_of([] { run_tool_process(0); }));
        rg.push_back(seconds_of([] { run_ripgrep(tree_root(), false); }));
        tool_one.push_back(seconds_of([] { run_tool_process(1); }));
        rg_one.push_back(seconds_of([] { run_ripgrep(tree_root(), true); }));
    }
    std::printf("grep tool %.3f s (%zu threads), rg %.3f s: ratio %.2f (target <= 1)\n", median(tool),
                vantorel_core::default_file_pool_size(), median(rg), median(tool) / median(rg));
    std::printf("grep tool on one thread %.3f s, rg -j1 %.3f s: ratio %.2f; over rg %.2f\n", median(tool_one),
                median(rg_one), median(tool_one) / median(rg_one), median(tool_one) / median(rg));
    benchmark::Shutdown();
    return 0;
}
