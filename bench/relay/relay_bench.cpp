// Publishing onto the relay's event broadcast, as the agents' output does for every piece of text, and the
// wire work done per forwarded event. Targets: at least 10 million publishes per second with no subscriber,
// at least 1 million per second with four subscribers draining on their own threads, and a stalled
// subscriber costing the publishers no more than a tenth.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "relay/event_bus.hpp"
#include "relay/wire_codec.hpp"

namespace {

const std::string text_100(100, 'x');

// No relay node in the process: the producer's whole cost is one look at the process-wide slot.
void BM_PublishWithoutNode(benchmark::State& state) {
    for (auto _ : state) {
        if (auto bus = relay::installed_relay_event_bus()) relay::publish_relay_text(*bus, "session", text_100);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PublishWithoutNode);

void BM_PublishWithoutSubscriber(benchmark::State& state) {
    auto bus = relay::relay_event_bus();
    for (auto _ : state) relay::publish_relay_text(*bus, "session", text_100);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PublishWithoutSubscriber);

// Subscribers reading as fast as they can on threads of their own; `stalled` more that never read.
void publish_with_subscribers(benchmark::State& state, int draining, int stalled) {
    auto bus = relay::relay_event_bus();
    std::vector<relay::RelayEventReceiver> idle;
    for (int i = 0; i < stalled; ++i) idle.push_back(relay::relay_subscribe(*bus));
    std::vector<std::thread> readers;
    std::atomic<int> ready{0};
    for (int i = 0; i < draining; ++i)
        readers.emplace_back([&bus, &ready] {
            auto receiver = relay::relay_subscribe(*bus);
            ++ready;
            for (;;) {
                auto r = receiver.receive();
                if (r.kind == relay::RelayReceipt::Kind::Event && r.event.kind == relay::relay_event_kind_turn_done) break;
            }
        });
    while (ready.load() < draining) std::this_thread::yield();
    for (auto _ : state) relay::publish_relay_text(*bus, "session", text_100);
    relay::publish_relay_turn_done(*bus, "stop");
    for (auto& t : readers) t.join();
    state.SetItemsProcessed(state.iterations());
}

void BM_PublishFourDraining(benchmark::State& state) { publish_with_subscribers(state, 4, 0); }
BENCHMARK(BM_PublishFourDraining)->UseRealTime();

void BM_PublishFourDrainingOneStalled(benchmark::State& state) { publish_with_subscribers(state, 4, 1); }
BENCHMARK(BM_PublishFourDrainingOneStalled)->UseRealTime();

void BM_PublishOneStalled(benchmark::State& state) { publish_with_subscribers(state, 0, 1); }
BENCHMARK(BM_PublishOneStalled);

void BM_EncodeEvent(benchmark::State& state) {
    const relay::RelayEvent event{"0f3c9a2e-session", text_100, std::nullopt, 0};
    for (auto _ : state) benchmark::DoNotOptimize(relay::encode_relay_event(event));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeEvent);

void BM_FrameEvent(benchmark::State& state) {
    const relay::RelayEvent event{"0f3c9a2e-session", text_100, std::nullopt, 0};
    for (auto _ : state) benchmark::DoNotOptimize(relay::frame_relay_event(event));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameEvent);

}  // namespace

BENCHMARK_MAIN();
