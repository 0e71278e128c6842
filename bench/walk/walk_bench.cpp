// Walks a generated project of 100,000 files with a realistic .gitignore, hidden entries skipped
// and ignore files honoured, and runs `rg -j1 --files` (ripgrep, one thread, the same rules) on
// the same tree in the same run. The figure that matters is the time ratio walker / ripgrep
// (target: at most 2).
#include "platform/walk/walker.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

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

std::size_t walk_files() {
    std::size_t files = 0;
    platform::walk::walk(tree_root().string(), ripgrep_like_options(), [&](const platform::walk::WalkEntry& e) {
        files += e.kind == platform::walk::EntryKind::File;
        return platform::walk::WalkControl::Continue;
    });
    return files;
}

// Runs ripgrep with its output sent to `output_fd`; false when it cannot be started.
bool run_ripgrep(int output_fd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output_fd, STDOUT_FILENO);
    std::string root = tree_root().string();
    char* argv[] = {const_cast<char*>("rg"), const_cast<char*>("-j1"), const_cast<char*>("--files"), root.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "rg", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::size_t ripgrep_file_count() {
    std::string temp = (fs::temp_directory_path() / "vantorel-walk-bench-rg.txt").string();
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || !run_ripgrep(fd)) return 0;
    ::close(fd);
    std::ifstream in(temp);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

void BM_Walker(benchmark::State& state) {
    std::size_t files = 0;
    for (auto _ : state) files = walk_files();
    state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_Walker)->Unit(benchmark::kMillisecond);

void BM_Ripgrep(benchmark::State& state) {
    int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (auto _ : state) {
        if (!run_ripgrep(null_fd)) {
            state.SkipWithError("rg could not be run (is ripgrep installed?)");
            break;
        }
    }
    ::close(null_fd);
}
BENCHMARK(BM_Ripgrep)->Unit(benchmark::kMillisecond);

// Both in turn, in the same iterations, so that a busy machine slows both alike.
void BM_WalkerOverRipgrep(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    const std::size_t expected = ripgrep_file_count();
    if (expected == 0) {
        state.SkipWithError("rg could not be run (is ripgrep installed?)");
        return;
    }
    int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    double walker_seconds = 0;
    double ripgrep_seconds = 0;
    std::size_t files = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        files = walk_files();
        auto t1 = clock::now();
        run_ripgrep(null_fd);
        auto t2 = clock::now();
        walker_seconds += std::chrono::duration<double>(t1 - t0).count();
        ripgrep_seconds += std::chrono::duration<double>(t2 - t1).count();
    }
    ::close(null_fd);
    const double n = static_cast<double>(state.iterations());
    state.counters["walker_ms"] = walker_seconds / n * 1000;
    state.counters["ripgrep_ms"] = ripgrep_seconds / n * 1000;
    state.counters["ratio"] = walker_seconds / ripgrep_seconds;
    state.counters["files"] = static_cast<double>(files);
    state.counters["rg_files"] = static_cast<double>(expected);
    if (files != expected) state.SkipWithError("the walker and ripgrep listed different numbers of files");
}
BENCHMARK(BM_WalkerOverRipgrep)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
