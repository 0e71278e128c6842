// Walks a generated project of 100,000 files with a realistic .gitignore, hidden entries skipped
// and ignore files honoured, and runs `rg --files` (ripgrep with its default threads, the same
// rules) on the same tree in the same run. The figure that matters is `ratio` of
// BM_WalkerOverRipgrep/0: the time of a whole process that walks the tree on the default file pool
// over the time of ripgrep's process (target: at most 1). BM_WalkerOverRipgrep/1 does the same on
// a pool of one thread, and `ratio_j1` compares with `rg -j1 --files`. BM_Walker/<threads> is the
// walk alone, in this process. Run it also under `taskset -c 0` and `taskset -c 0,1`.
#include "base/work_pool.hpp"
#include "platform/walk/walker.hpp"
#include "../support/program_run.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr std::size_t file_count = 100'000;

void write(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A monorepo: packages with sources, tests and docs, build output and dependencies that the
// ignore rules drop, hidden tool folders, and a few nested ignore files.
void generate_tree(const fs::path& root) {
    fs::create_directories(root / ".git/info");
    write(root / ".git/HEAD", "ref: refs/heads/main\n");
    write(root / ".gitignore",
          "# dependencies and build output\nnode_modules/\ntarget/\ndist/\nbuild/\n*.log\n!keep.log\n"
          "__pycache__/\n*.pyc\ncoverage/\n.cache/\n*.tmp\n/generated/\ndocs/**/*.draft.md\n");
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    auto next = [&](std::size_t n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::size_t>(state % n);
    };
    const char* areas[] = {"src", "src/components", "src/utils", "src/services/api", "tests", "docs/guide",
                           "node_modules/lodash", "node_modules/react/cjs", "dist", "target/debug/deps",
                           "src/__pycache__", ".github/workflows", ".vscode", "generated", "coverage/lcov"};
    const char* exts[] = {".ts", ".tsx", ".rs", ".py", ".pyc", ".md", ".json", ".log", ".tmp", ".draft.md", ".css"};
    std::size_t made = 0;
    for (std::size_t package = 0; made < file_count; ++package) {
        const fs::path base = root / "packages" / ("pkg" + std::to_string(package));
        if (package % 7 == 0) write(base / ".gitignore", "local/\n*.snap\n");
        for (std::size_t i = 0; i < 250 && made < file_count; ++i, ++made) {
            const char* area = areas[next(std::size(areas))];
            const std::string name = "file" + std::to_string(i) + exts[next(std::size(exts))];
            const fs::path dir = base / area / ("m" + std::to_string(next(6)));
            write(dir / name, "");
        }
    }
}

const fs::path& tree_root() {
    static const fs::path root = [] {
        fs::path dir = fs::temp_directory_path() / "vantorel-walk-bench-100k";
        if (!fs::exists(dir / ".complete")) {
            fs::remove_all(dir);
            generate_tree(dir);
            write(dir / ".complete", "");
        }
        return dir;
    }();
    return root;
}

platform::walk::WalkOptions ripgrep_like_options() {
    using namespace platform::walk;
    return WalkOptions{HiddenEntries::Skip, IgnoreFiles::Honour, ParentIgnoreFiles::Read, GlobalIgnoreFile::Read,
                       GitRulesScope::InsideRepository};
}

std::size_t walk_files(const fs::path& root = tree_root()) {
    std::size_t files = 0;
    platform::walk::walk(root.string(), ripgrep_like_options(), [&](const platform::walk::WalkEntry& e) {
        files += e.kind == platform::walk::EntryKind::File;
        return platform::walk::WalkControl::Continue;
    });
    return files;
}

bool run_ripgrep(int output_fd, bool one_thread) {
    std::vector<std::string> args{"rg"};
    if (one_thread) args.emplace_back("-j1");
    args.emplace_back("--files");
    args.push_back(tree_root().string());
    return bench_support::run_program(std::move(args), output_fd);
}

// This program walking once in a process of its own, on a pool of `threads` (0: the default).
bool run_walker_process(int output_fd, std::size_t threads) {
    return bench_support::run_program({"/proc/self/exe", "--walk-once", std::to_string(threads)}, output_fd);
}

std::size_t ripgrep_file_count() {
    std::string temp = (fs::temp_directory_path() / "vantorel-walk-bench-rg.txt").string();
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || !run_ripgrep(fd, false)) return 0;
    ::close(fd);
    std::ifstream in(temp);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

void BM_Walker(benchmark::State& state) {
    vantorel_core::set_file_pool_size(static_cast<std::size_t>(state.range(0)));
    std::size_t files = 0;
    for (auto _ : state) files = walk_files();
    state.counters["files"] = static_cast<double>(files);
    state.counters["threads"] = static_cast<double>(vantorel_core::file_pool()->size());
    vantorel_core::set_file_pool_size(0);
}
BENCHMARK(BM_Walker)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Ripgrep(benchmark::State& state) {
    const int null_fd = bench_support::null_output();
    for (auto _ : state) {
        if (!run_ripgrep(null_fd, false)) {
            state.SkipWithError("rg could not be run (is ripgrep installed?)");
            break;
        }
    }
}
BENCHMARK(BM_Ripgrep)->Unit(benchmark::kMillisecond);

// The walker's process and ripgrep's (default threads, then one) in turn, in the same iterations,
// so that a busy machine slows them alike.
void BM_WalkerOverRipgrep(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    const std::size_t expected = ripgrep_file_count();
    if (expected == 0) {
        state.SkipWithError("rg could not be run (is ripgrep installed?)");
        return;
    }
    const auto threads = static_cast<std::size_t>(state.range(0));
    const int null_fd = bench_support::null_output();
    double walker_seconds = 0;
    double ripgrep_seconds = 0;
    double ripgrep_j1_seconds = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        run_walker_process(null_fd, threads);
        auto t1 = clock::now();
        run_ripgrep(null_fd, false);
        auto t2 = clock::now();
        run_ripgrep(null_fd, true);
        auto t3 = clock::now();
        walker_seconds += std::chrono::duration<double>(t1 - t0).count();
        ripgrep_seconds += std::chrono::duration<double>(t2 - t1).count();
        ripgrep_j1_seconds += std::chrono::duration<double>(t3 - t2).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["walker_ms"] = walker_seconds / n * 1000;
    state.counters["ripgrep_ms"] = ripgrep_seconds / n * 1000;
    state.counters["ripgrep_j1_ms"] = ripgrep_j1_seconds / n * 1000;
    state.counters["ratio"] = walker_seconds / ripgrep_seconds;
    state.counters["ratio_j1"] = walker_seconds / ripgrep_j1_seconds;
    const std::size_t files = walk_files();
    state.counters["files"] = static_cast<double>(files);
    state.counters["rg_files"] = static_cast<double>(expected);
    if (files != expected) state.SkipWithError("the walker and ripgrep listed different numbers of files");
}
BENCHMARK(BM_WalkerOverRipgrep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // `--walk-once <threads> [folder]`: one walk of the generated tree, or of another folder.
    if ((argc == 3 || argc == 4) && std::string_view(argv[1]) == "--walk-once") {
        vantorel_core::set_file_pool_size(std::stoul(argv[2]));
        std::printf("%zu\n", argc == 4 ? walk_files(argv[3]) : walk_files());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
