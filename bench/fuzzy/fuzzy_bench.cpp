// Scores 100,000 generated project paths against short queries, as the file picker does on every
// keystroke. The figure that matters is candidates per second on one core (target: 20 million).
#include "fuzzy/matcher.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Paths shaped like a mixed web and systems project: a few top folders, nested feature folders,
// camel-case and snake-case file names, common extensions.
std::vector<std::string> make_paths(std::size_t count) {
    const char* tops[] = {"src", "lib", "packages/app/src", "packages/ui/src", "tests", "docs", "crates/core/src",
                          "tools/scripts", "assets/images", "vendor/third_party"};
    const char* middles[] = {"components", "utils", "services", "models", "hooks", "api", "store", "views",
                             "parser", "network", "render", "platform/linux", "config", "i18n", "workers"};
    const char* stems[] = {"Button", "index", "main", "user_profile", "SettingsPanel", "http_client",
                           "FileTreeView", "session_store", "mod", "helpers", "README", "layoutEngine",
                           "fuzzyMatcher", "theme", "routes", "AuthProvider", "lexer", "types"};
    const char* exts[] = {".ts", ".tsx", ".rs", ".cpp", ".hpp", ".md", ".json", ".py", ".css", ".go"};
    std::vector<std::string> paths;
    paths.reserve(count);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&](std::size_t n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::size_t>(state % n);
    };
    for (std::size_t i = 0; i < count; ++i) {
        std::string path = tops[next(std::size(tops))];
        std::size_t depth = next(3);
        for (std::size_t d = 0; d <= depth; ++d) {
            path += '/';
            path += middles[next(std::size(middles))];
        }
        path += '/';
        path += stems[next(std::size(stems))];
        if (next(4) == 0) path += std::to_string(next(100));
        path += exts[next(std::size(exts))];
        paths.push_back(std::move(path));
    }
    return paths;
}

// The paths side by side in one buffer, the way a list of candidates is kept hot in the cache;
// the std::string list below measures the same work when every path is its own allocation.
struct PathArena {
    std::string bytes;
    std::vector<std::string_view> views;
};

const std::vector<std::string>& owned_paths() {
    static const std::vector<std::string> all = make_paths(100'000);
    return all;
}

const std::vector<std::string_view>& paths() {
    static const PathArena arena = [] {
        PathArena a;
        std::vector<std::size_t> offsets;
        for (const std::string& path : owned_paths()) {
            offsets.push_back(a.bytes.size());
            a.bytes += path;
        }
        for (std::size_t i = 0; i < offsets.size(); ++i)
            a.views.emplace_back(a.bytes.data() + offsets[i], owned_paths()[i].size());
        return a;
    }();
    return arena.views;
}

const char* queries[] = {"m", "mr", "main", "btn", "srcfz", "stv", "zzq", "SettingsPanel"};

void BM_FuzzyScore(benchmark::State& state) {
    const fuzzy::FuzzyQuery query(queries[state.range(0)]);
    const auto& all = paths();
    std::int64_t matched = 0;
    for (auto _ : state) {
        for (std::string_view path : all) {
            auto score = query.score(path);
            matched += score.has_value();
            benchmark::DoNotOptimize(score);
        }
    }
    state.SetLabel(std::string("query=") + queries[state.range(0)]);
    state.counters["candidates/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * all.size()), benchmark::Counter::kIsRate);
    state.counters["matched"] = static_cast<double>(matched / static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FuzzyScore)->DenseRange(0, std::size(queries) - 1);

void BM_FuzzyScoreOwnedStrings(benchmark::State& state) {
    const fuzzy::FuzzyQuery query(queries[state.range(0)]);
    const auto& all = owned_paths();
    for (auto _ : state) {
        for (const std::string& path : all) benchmark::DoNotOptimize(query.score(path));
    }
    state.SetLabel(std::string("query=") + queries[state.range(0)]);
    state.counters["candidates/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * all.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FuzzyScoreOwnedStrings)->Arg(1)->Arg(6);

// The one-shot call with positions, as the command palette uses it.
void BM_FuzzyMatchOneShot(benchmark::State& state) {
    const char* query = queries[state.range(0)];
    const auto& all = paths();
    for (auto _ : state) {
        for (std::string_view path : all) benchmark::DoNotOptimize(fuzzy::fuzzy_match(query, path));
    }
    state.SetLabel(std::string("query=") + query);
    state.counters["candidates/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * all.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FuzzyMatchOneShot)->DenseRange(0, std::size(queries) - 1);

}  // namespace

BENCHMARK_MAIN();
