// Reading JSON objects with many keys. Target, on one core: an object of 200,000 keys read by the outside
// reader (and by the stores' reader, which also refuses repeated keys) in at most 0.5 s; the time per key
// stays flat from 1,000 to 200,000 keys (the figure `per_key`). BM_ManyObjectsInAnArray reads 200,000
// small objects in one array, which must also grow linearly.
#include <benchmark/benchmark.h>

#include <string>

#include "vantorel_core/store/json_file.hpp"

namespace {

std::string object_of(std::size_t keys) {
    std::string text = "{";
    for (std::size_t i = 0; i < keys; ++i) {
        if (i) text += ',';
        text += "\"key_" + std::to_string(i * 7919 % (keys * 13)) + "_" + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + "}";
}

std::string array_of_objects(std::size_t count) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) text += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + "}";
    return text + "]";
}

void BM_OutsideObject(benchmark::State& state) {
    const std::string text = object_of(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto value = vantorel_core::parse_outside_json(text);
        if (!value || value->size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("not read");
        benchmark::DoNotOptimize(value);
    }
    // Seconds per key, printed with its unit prefix (n for nanoseconds).
    state.counters["per_key"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_OutsideObject)->Arg(1000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_StoreObject(benchmark::State& state) {
    const std::string text = object_of(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto value = vantorel_core::parse_json_strict(text);
        if (!value) state.SkipWithError("not read");
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_StoreObject)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_ManyObjectsInAnArray(benchmark::State& state) {
    const std::string text = array_of_objects(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto value = vantorel_core::parse_outside_json(text);
        if (!value) state.SkipWithError("not read");
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ManyObjectsInAnArray)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
