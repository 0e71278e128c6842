// A command-line agent's answer streams as many small text deltas into one pane message, which is held to
// its last 32768 bytes. Each delta takes the pane's append step: the text goes onto the message, then the
// message is cut back to its tail. Measured: 10,000 deltas of 40 bytes into a message that is already full
// (target: under 50 ms on one core).
#include <benchmark/benchmark.h>

#include <string>

#include "agent/bridge/event_text.hpp"

namespace {

void BM_DeltasIntoFullPaneMessage(benchmark::State& state) {
    // 40 bytes, a line feed every third delta, as a streamed answer has them.
    const std::string plain(40, 'x');
    const std::string line_end = std::string(39, 'y') + "\n";
    std::string full;
    while (full.size() < agent::kPaneMessageMaxBytes) full += "an earlier line of the same answer ...\n";
    agent::truncate_tool_output(full);
    for (auto _ : state) {
        state.PauseTiming();
        std::string message = full;
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i) {
            message.append(i % 3 == 2 ? line_end : plain);
            agent::truncate_tool_output(message);
        }
        benchmark::DoNotOptimize(message.data());
    }
}
BENCHMARK(BM_DeltasIntoFullPaneMessage)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
