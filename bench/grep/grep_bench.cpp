// Runs the grep tool and ripgrep (hidden files included like the tool) with the same pattern, side
// by side in one run, over two trees:
//
// - a generated tree of 20,000 files and about 200 MB, the same on every machine;
// - a real one: a Linux kernel source (about 78,000 files), a git work tree with its own ignore
//   files, which `make bench` unpacks once (scripts/bench-corpora) into VANTOREL_BENCH_LINUX. Without
//   it the real-tree figures are skipped with a message.
//
// The figure that matters is the time of a whole process running the tool once over that of `rg`,
// each the median of several runs in turn: on all cores (the default file pool against rg's default
// threads; target on the real tree: at most 0.8, on the generated one at most 1) and on one (both
// pinned to one processor, a pool of one thread against `rg -j1`; target at most 1). The real tree
// is searched in the shapes models write, several patterns each: literals, literals with a class,
// patterns without a leading literal, alternations of names and grouped ones, listing files or
// lines, and most of them again ignoring case (`rg -i`), with literals in small letters and in
// mixed case. Beside the all-core ratio of wall times the ratio of processor
// times (user and system) is printed: a loaded machine stretches wall times by what it gives
// other work, processor times far less. Before timing, each pattern's files (and lines) are checked to
// be rg's. BM_GrepTool/<threads> is the tool alone, in this process, on the generated tree.
// `grep_bench --linux-only [text]` runs the real-tree comparison alone (of the shapes whose name holds
// the text).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../support/bench_targets.hpp"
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

enum class Listing { Files, Lines };

enum class Case { Sensitive, Ignored };

struct Search {
    std::string pattern;
    Listing listing = Listing::Lines;
    Case letter_case = Case::Sensitive;
};

agent::ToolOutput run_tool(const fs::path& root, const Search& search) {
    agent::Json arguments = {{"pattern", search.pattern}, {"max_results", 1'000'000}};
    if (search.listing == Listing::Files) arguments["output_mode"] = "files_with_matches";
    if (search.letter_case == Case::Ignored) arguments["ignore_case"] = true;
    return agent::run_grep_tool(arguments, root);
}

// The processor a pinned run uses: the last this process may run on.
std::string pinned_processor() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return "0";
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
        if (CPU_ISSET(cpu, &set)) return std::to_string(cpu);
    return "0";
}

enum class Cores { All, One };

// On one core both programs are pinned to one processor (`taskset`) and run one thread.
std::vector<std::string> pinned(Cores cores, std::vector<std::string> args) {
    if (cores == Cores::All) return args;
    args.insert(args.begin(), {"taskset", "-c", pinned_processor()});
    return args;
}

std::vector<std::string> ripgrep_args(const fs::path& root, const Search& search, Cores cores) {
    std::vector<std::string> args{"rg"};
    if (cores == Cores::One) args.emplace_back("-j1");
    for (const char* arg : {"--hidden", "--no-messages"}) args.emplace_back(arg);
    args.emplace_back(search.listing == Listing::Files ? "-l" : "-n");
    if (search.letter_case == Case::Ignored) args.emplace_back("-i");
    args.push_back("-e");
    args.push_back(search.pattern);
    args.push_back(root.string());
    return pinned(cores, std::move(args));
}

bool run_ripgrep(const fs::path& root, const Search& search, Cores cores, int output = bench_support::null_output()) {
    return bench_support::run_program(ripgrep_args(root, search, cores), output);
}

bench_support::ProgramRun time_ripgrep(const fs::path& root, const Search& search, Cores cores) {
    return bench_support::time_program(ripgrep_args(root, search, cores), bench_support::null_output());
}

// This program's own file: /proc/self/exe would name `taskset` in a pinned run.
const std::string& this_program() {
    static const std::string path = fs::read_symlink("/proc/self/exe").string();
    return path;
}

// This program running the tool once in a process of its own, on a pool of one thread or the default.
bench_support::ProgramRun time_tool_process(const fs::path& root, const Search& search, Cores cores) {
    return bench_support::time_program(
        pinned(cores, {this_program(), "--grep-once", cores == Cores::One ? "1" : "0", root.string(), search.pattern,
                       search.listing == Listing::Files ? "files" : "lines",
                       search.letter_case == Case::Ignored ? "ignore-case" : "case"}),
        bench_support::null_output());
}

const Search kGenerated{kPattern, Listing::Lines};

void BM_GrepTool(benchmark::State& state) {
    vantorel_core::set_file_pool_size(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(run_tool(tree_root(), kGenerated));
    state.counters["threads"] = static_cast<double>(vantorel_core::file_pool()->size());
    vantorel_core::set_file_pool_size(0);
}
BENCHMARK(BM_GrepTool)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Ripgrep(benchmark::State& state) {
    const Cores cores = state.range(0) == 1 ? Cores::One : Cores::All;
    for (auto _ : state) benchmark::DoNotOptimize(run_ripgrep(tree_root(), kGenerated, cores));
}
BENCHMARK(BM_Ripgrep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Medians of wall time and of processor time (user and system, every thread), the tool's and rg's.
struct Timing {
    double tool = 0;
    double rg = 0;
    double tool_cpu = 0;
    double rg_cpu = 0;
};

// Whole processes in turn, so that a busy machine slows them alike. The processor times grow far
// less than the wall times when other work takes cores away.
Timing time_in_turn(const fs::path& root, const Search& search, Cores cores, int runs) {
    std::vector<double> tool, rg, tool_cpu, rg_cpu;
    for (int i = 0; i < runs; ++i) {
        const bench_support::ProgramRun ours = time_tool_process(root, search, cores);
        const bench_support::ProgramRun theirs = time_ripgrep(root, search, cores);
        tool.push_back(ours.wall_seconds);
        tool_cpu.push_back(ours.cpu_seconds);
        rg.push_back(theirs.wall_seconds);
        rg_cpu.push_back(theirs.cpu_seconds);
    }
    return {median(tool), median(rg), median(tool_cpu), median(rg_cpu)};
}

// The lines of a listing with the root taken off each path: for files the paths, for lines the
// path and line number of each (the tool clips long lines, rg does not).
std::set<std::string> listed(std::string_view text, const fs::path& root, Listing listing) {
    const std::string prefix = root.string() + "/";
    std::set<std::string> entries;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
        if (listing == Listing::Lines) {
            const std::size_t number_end = line.find(':', line.find(':') + 1);
            line = line.substr(0, number_end);
        }
        entries.insert(line);
    }
    return entries;
}

// Whether the tool lists what rg does, as a set (rg's threads print in no fixed order).
bool same_as_ripgrep(const fs::path& root, const Search& search) {
    const agent::ToolOutput tool = run_tool(root, search);
    const std::string body = tool.text.rfind("# ", 0) == 0 ? tool.text.substr(tool.text.find('\n') + 1) : "";
    const fs::path output = fs::temp_directory_path() / ("vantorel-grep-bench-rg-" + std::to_string(::getpid()));
    {
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        run_ripgrep(root, search, Cores::All, fd);
        ::close(fd);
    }
    std::ifstream in(output, std::ios::binary);
    const std::string rg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(output);
    const auto tool_entries = listed(body, root, search.listing);
    const auto rg_entries = listed(rg, root, search.listing);
    if (tool_entries == rg_entries) return true;
    std::printf("  %s: the tool lists %zu, rg %zu\n", search.pattern.c_str(), tool_entries.size(), rg_entries.size());
    return false;
}

// The kernel tree's shapes of search, several patterns each.
struct Shape {
    const char* name;
    Listing listing;
    std::vector<const char*> patterns;
    Case letter_case = Case::Sensitive;
};

const Shape kShapes[] = {
    {"literal, files", Listing::Files, {"spin_lock_irqsave", "EXPORT_SYMBOL_GPL", "MODULE_DESCRIPTION"}},
    {"literal with a class, files", Listing::Files, {"kmalloc[(]", "mutex_unlock[(]", "of_property_read_u32[(]"}},
    {"no leading literal, files", Listing::Files, {"[a-z]+_unlock[(]", "[a-z_]+_irq_handler[(]", "\\w+_init\\(void\\)",
                                                   "[A-Z][a-z]+[A-Z][a-z]+[A-Z][a-z]+"}},
    {"literal on ~18,000 lines, lines", Listing::Lines, {"EXPORT_SYMBOL_GPL", "spin_lock_irqsave", "container_of"}},
    // Agents often ask ignoring case, in every way of writing the literal.
    {"-i small literal, files", Listing::Files, {"spinlock_t", "spin_lock_irqsave", "module_description"},
     Case::Ignored},
    {"-i mixed-case literal, files", Listing::Files, {"Spin_Lock_IrqSave", "Export_Symbol_GPL", "MODULE_description"},
     Case::Ignored},
    {"-i literal with a class, files", Listing::Files, {"kmalloc[(]", "Mutex_Unlock[(]", "of_property_read_u32[(]"},
     Case::Ignored},
    {"-i no leading literal, files", Listing::Files, {"[a-z]+_unlock[(]"}, Case::Ignored},
    {"-i literal on many lines, lines", Listing::Lines, {"spin_lock_irqsave", "Container_Of"}, Case::Ignored},
    // Alternatives, as models write them: several names, markers in comments, a shared part.
    {"alternation, files", Listing::Files, {"kmalloc|kzalloc|kcalloc|vmalloc", "spin_lock_irqsave|mutex_lock",
                                            "EXPORT_SYMBOL|MODULE_LICENSE|MODULE_AUTHOR|MODULE_DESCRIPTION|"
                                            "MODULE_ALIAS|MODULE_DEVICE_TABLE"}},
    {"alternation, lines", Listing::Lines, {"TODO|FIXME|XXX", "kfree_skb|dev_kfree_skb"}},
    {"grouped alternation, files", Listing::Files, {"(get|set)_value", "(spin|mutex)_unlock[(]", "dev_(err|warn|info)[(]"}},
    {"-i alternation, files", Listing::Files, {"todo|fixme|xxx", "Kmalloc|Vmalloc"}, Case::Ignored},
    {"-i lower-case literal, files", Listing::Files, {"mutex_unlock", "copy_from_user", "interrupt"}, Case::Ignored},
};

fs::path linux_tree() {
    const char* folder = std::getenv("VANTOREL_BENCH_LINUX");
    if (folder == nullptr || *folder == '\0') return {};
    const fs::path tree = fs::path(folder) / "tree";
    return fs::exists(tree / "MAINTAINERS") ? tree : fs::path();
}

// Prints tool/rg for every shape and pattern of the real tree, on all cores and on one; with `only`,
// for the shapes whose name holds it. False when the worst ratio misses its target.
bool compare_on_linux_tree(std::string_view only = {}) {
    const fs::path root = linux_tree();
    if (root.empty()) {
        std::printf("no kernel tree (VANTOREL_BENCH_LINUX, unpacked by scripts/bench-corpora): real-tree figures "
                    "skipped\n");
        return true;
    }
    std::printf("kernel tree %s\n", root.c_str());
    std::vector<Shape> shapes;
    for (const Shape& shape : kShapes)
        if (std::string_view(shape.name).find(only) != std::string_view::npos) shapes.push_back(shape);
    bool all_same = true;
    for (const Shape& shape : shapes)
        for (const char* pattern : shape.patterns)
            all_same = same_as_ripgrep(root, {pattern, shape.listing, shape.letter_case}) && all_same;
    std::printf("the tool's output %s rg's\n", all_same ? "equals" : "DIFFERS FROM");
    std::printf("%-34s %-40s %22s %10s %22s\n", "shape", "pattern", "all cores: tool/rg", "cpu ratio",
                "one core: tool/rg -j1");
    double worst_all = 0, worst_one = 0;
    for (const Shape& shape : shapes) {
        for (const char* pattern : shape.patterns) {
            const Search search{pattern, shape.listing, shape.letter_case};
            run_ripgrep(root, search, Cores::All);  // warms the page cache for both
            const Timing all = time_in_turn(root, search, Cores::All, 5);
            const Timing one = time_in_turn(root, search, Cores::One, 3);
            worst_all = std::max(worst_all, all.tool / all.rg);
            worst_one = std::max(worst_one, one.tool / one.rg);
            std::printf("%-34s %-40s %6.3f/%6.3f s %5.2f %10.2f %6.3f/%6.3f s %5.2f\n", shape.name, pattern, all.tool,
                        all.rg, all.tool / all.rg, all.tool_cpu / all.rg_cpu, one.tool, one.rg, one.tool / one.rg);
            std::fflush(stdout);
        }
    }
    const bool one_met = bench_support::report_target("kernel tree, worst ratio to rg -j1 on one core", worst_one,
                                                      bench_support::Better::Lower, 1.0);
    return bench_support::report_target("kernel tree, worst ratio to rg on all cores", worst_all,
                                        bench_support::Better::Lower, 0.8) &&
           one_met;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::string_view(argv[1]) == "--grep-once") {
        vantorel_core::set_file_pool_size(std::stoul(argv[2]));
        const Search search{argv[4], std::string_view(argv[5]) == "files" ? Listing::Files : Listing::Lines,
                            std::string_view(argv[6]) == "ignore-case" ? Case::Ignored : Case::Sensitive};
        const auto result = run_tool(argv[3], search);
        std::fwrite(result.text.data(), 1, result.text.size(), stdout);
        return 0;
    }
    if (argc >= 2 && std::string_view(argv[1]) == "--linux-only") {
        return compare_on_linux_tree(argc >= 3 ? argv[2] : "") ? 0 : 1;
    }
    generate_tree(tree_root());
    const auto result = run_tool(tree_root(), kGenerated);
    std::printf("grep tool: %.40s…\n", result.text.c_str());
    run_ripgrep(tree_root(), kGenerated, Cores::All);  // warms the page cache for both
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const Timing all = time_in_turn(tree_root(), kGenerated, Cores::All, 7);
    const Timing one = time_in_turn(tree_root(), kGenerated, Cores::One, 7);
    std::printf("generated tree: grep tool %.3f s (%zu threads), rg %.3f s\n", all.tool,
                vantorel_core::default_file_pool_size(), all.rg);
    bool met = bench_support::report_target("generated tree, ratio to rg on all cores", all.tool / all.rg,
                                            bench_support::Better::Lower, 1.0);
    std::printf("generated tree, one core: grep tool %.3f s, rg -j1 %.3f s: ratio %.2f\n", one.tool, one.rg,
                one.tool / one.rg);
    met = compare_on_linux_tree() && met;
    benchmark::Shutdown();
    return met ? 0 : 1;
}
