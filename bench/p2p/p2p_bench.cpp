// The QUIC endpoint on loopback, as the relay uses it: a new connection per request. Targets: one round trip
// (connection, handshake, a 100-byte request, a 1 KB answer, close) with a median under 5 ms; one stream of
// 1 MB at 50 MB/s or more; 64 clients in parallel, each doing its round trips without waiting for the others,
// printed against one client's rate.
#include <benchmark/benchmark.h>

#include <asio/io_context.hpp>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/p2p/endpoint.hpp"

namespace {

using namespace platform::p2p;
// Both endpoints list this protocol name and the client asks for it when it connects.
const std::string alpn = "vantorel/relay/1";

// An io_context with threads, a server that answers each request with `answer_size` bytes, and a client
// endpoint.
struct Loopback {
    // Declared first, so it is destroyed last, after the endpoints and connections that were made
    // on it.
    asio::io_context io;
    // Keeps io.run() from returning while nothing is pending. Without it the threads could end
    // before bind() has queued any work.
    std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>> work =
        std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(io.get_executor());
    std::vector<std::thread> threads;
    std::shared_ptr<Endpoint> server, client;
    std::size_t answer_size;
    // Guards `served`, which handlers on any of the four io threads may change at the same time.
    std::mutex mutex;
    // Owns the server's side of each connection, since the closed handler below holds only a weak
    // pointer to it.
    std::vector<std::shared_ptr<Connection>> served;

    explicit Loopback(std::size_t answer) : answer_size(answer) {
        for (int i = 0; i < 4; ++i) threads.emplace_back([this] { io.run(); });
        server = bind();
        client = bind();
        accept_next();
    }
    // The order matters: the endpoints are closed first, then the guard is dropped so that run()
    // can return once the remaining handlers are done, then the threads are joined. The handlers
    // capture `this`, so no member may go before the join.
    ~Loopback() {
        server->close();
        client->close();
        {
            std::lock_guard lock(mutex);
            served.clear();
        }
        work.reset();
        for (auto& t : threads) t.join();
    }
    std::shared_ptr<Endpoint> bind() {
        EndpointConfig c;
        c.secret_key = generate_secret_key();
        c.alpn_protocols = {alpn};
        // Port 0 lets the system pick a free port; exchange() reads the chosen one back from
        // local_addresses().
        c.bind_addresses = {{"127.0.0.1", 0}};
        // 32 MiB for the connection and 16 MiB for a stream, both well above the 1 MiB payload of
        // the largest request here.
        c.max_data = 32u << 20;
        c.max_stream_data = 16u << 20;
        return Endpoint::bind(io, c).value();
    }
    // Takes one incoming connection and asks for the next before starting its handshake, so
    // handshakes of parallel clients overlap. An empty `incoming` ends the chain.
    void accept_next() {
        server->accept([this](std::optional<Incoming> incoming) {
            if (!incoming) return;
            accept_next();
            auto attempt = std::make_shared<Incoming>(std::move(*incoming));
            attempt->handshake([this](Result<Connection> connection) {
                if (!connection) return;
                auto shared = std::make_shared<Connection>(std::move(connection.value()));
                std::weak_ptr<Connection> weak = shared;
                {
                    std::lock_guard lock(mutex);
                    served.push_back(shared);
                }
                shared->closed([this, weak](std::string) {
                    std::lock_guard lock(mutex);
                    std::erase_if(served, [&](const auto& c) { return c == weak.lock(); });
                });
                // Asked for once per connection, which matches exchange(): one stream, one
                // request, one answer.
                shared->accept_bi([this](Result<BiStream> stream) {
                    if (!stream) return;
                    auto s = std::make_shared<BiStream>(stream.value());
                    s->read_to_end(4u << 20, [this, s](Result<std::string> request) {
                        if (!request) return;
                        // The stream is finished only after the whole answer is written; the
                        // client's read_to_end waits for that end.
                        s->write_all(std::string(answer_size, 'a'), [s](Status) { s->finish([](Status) {}); });
                    });
                });
            });
        });
    }
    // One whole exchange on a new connection; calls `done` with the answer's size (0 on failure).
    void exchange(std::string request, std::function<void(std::size_t)> done) {
        ConnectOptions o;
        o.address = server->local_addresses().at(0);
        o.expected_node_id = server->node_id();
        o.alpn = alpn;
        // `done` runs on an io thread. The handlers pass the shared connection along, so it lives
        // until the answer has been read and close() is called.
        client->connect(o, [request = std::move(request), done](Result<Connection> connection) mutable {
            if (!connection) return done(0);
            auto c = std::make_shared<Connection>(std::move(connection.value()));
            c->open_bi([c, request = std::move(request), done](Result<BiStream> stream) mutable {
                if (!stream) return done(0);
                auto s = std::make_shared<BiStream>(stream.value());
                s->write_all(std::move(request), [c, s, done](Status) {
                    s->finish([c, s, done](Status) {
                        s->read_to_end(4u << 20, [c, done](Result<std::string> answer) {
                            done(answer ? answer.value().size() : 0);
                            c->close();
                        });
                    });
                });
            });
        });
    }
    // Blocks the caller until the answer is in, so it belongs on the benchmark's thread, not in a
    // handler that would hold up an io thread.
    std::size_t exchange_and_wait(std::string request) {
        std::promise<std::size_t> result;
        exchange(std::move(request), [&](std::size_t n) { result.set_value(n); });
        return result.get_future().get();
    }
};

void BM_RoundTrip(benchmark::State& state) {
    Loopback loop(1024);
    for (auto _ : state) {
        if (loop.exchange_and_wait(std::string(100, 'r')) != 1024) state.SkipWithError("exchange failed");
    }
    state.SetItemsProcessed(state.iterations());
}
// Wall time is measured because the work happens on the io threads while this thread only waits.
// The aggregates include the median over the five repetitions.
BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_OneMegabyteStream(benchmark::State& state) {
    Loopback loop(16);
    const std::string payload(1 << 20, 'm');
    for (auto _ : state) {
        if (loop.exchange_and_wait(payload) != 16) state.SkipWithError("exchange failed");
    }
    // Counts only the request's 1,048,576 bytes, while the time also covers connection, handshake
    // and the 16-byte answer.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(payload.size()));
}
BENCHMARK(BM_OneMegabyteStream)->Unit(benchmark::kMillisecond)->UseRealTime();

// `clients` independent loops of round trips; each starts its next exchange when its last one ended.
void BM_ParallelClients(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    constexpr int per_client = 20;
    Loopback loop(1024);
    for (auto _ : state) {
        // Counts clients still running, not exchanges; the one that brings it to 0 releases the
        // waiting thread.
        std::atomic<int> remaining{clients};
        std::atomic<int> failures{0};
        std::promise<void> all_done;
        std::vector<std::function<void(int)>> runners(clients);
        for (int i = 0; i < clients; ++i) {
            // Calls itself through runners[i] from the exchange's handler. With 20 to do, `left`
            // goes 20, 19, ... 1 and the call with 0 signs the client off.
            runners[i] = [&, i](int left) {
                if (left == 0) {
                    if (--remaining == 0) all_done.set_value();
                    return;
                }
                loop.exchange(std::string(100, 'r'), [&, i, left](std::size_t n) {
                    // A failed exchange reports size 0 and still counts as done, so the chain
                    // reaches its end and the error is raised after the wait.
                    if (n != 1024) ++failures;
                    runners[i](left - 1);
                });
            };
        }
        for (int i = 0; i < clients; ++i) runners[i](per_client);
        all_done.get_future().get();
        if (failures) state.SkipWithError("exchanges failed");
    }
    // With 64 clients one iteration is 64 × 20 = 1,280 exchanges, with one client 20, so the two
    // item rates compare directly.
    state.SetItemsProcessed(state.iterations() * clients * per_client);
}
BENCHMARK(BM_ParallelClients)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
