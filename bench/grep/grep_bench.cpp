// Runs the grep tool and ripgrep (`rg -j1`, one thread, hidden files included like the tool) with the
// same pattern over a generated tree of 20,000 files and about 200 MB, side by side in one run, and
// prints the time ratio grep tool / ripgrep (target: at most 3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "agent/tools/search_tools.hpp"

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

int run_ripgrep(const fs::path& root) {
    const std::string command =
        "rg -j1 --hidden --no-messages -n '" + std::string(kPattern) + "' '" + root.string() + "' > /dev/null";
    return std::system(command.c_str());
}

void BM_GrepTool(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(run_tool(tree_root()));
}
BENCHMARK(BM_GrepTool)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Ripgrep(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(run_ripgrep(tree_root()));
}
BENCHMARK(BM_Ripgrep)->Unit(benchmark::kMillisecond)->Iterations(3);

template <class F>
double best_seconds(F&& f, int runs) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    generate_tree(tree_root());
    const auto result = run_tool(tree_root());
    std::printf("grep tool: %.40s…\n", result.text.c_str());
    run_ripgrep(tree_root());  // warms the page cache for both
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double tool = best_seconds([] { run_tool(tree_root()); }, 3);
    const double rg = best_seconds([] { run_ripgrep(tree_root()); }, 3);
    std::printf("grep tool %.3f s, rg -j1 %.3f s, ratio %.2f (target <= 3)\n", tool, rg, tool / rg);
    benchmark::Shutdown();
    return 0;
}
