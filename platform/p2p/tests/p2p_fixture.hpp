#pragma once
// Two or more endpoints in this process on 127.0.0.1, an io_context run by a few threads, and waits with
// generous bounds (the operations under test finish in milliseconds; the bound only turns a hang into a
// failure).

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "platform/p2p/endpoint.hpp"

namespace platform::p2p::testing {

inline constexpr auto generous = std::chrono::seconds(60);
inline const std::string relay_alpn = "vantorel/relay/1";

template <class T>
T await(std::future<T>& future) {
    if (future.wait_for(generous) != std::future_status::ready) {
        ADD_FAILURE() << "an operation did not complete";
        std::abort();
    }
    return future.get();
}

// A handler that fulfils a promise, and the future to wait on.
template <class T>
struct Waiter {
    std::shared_ptr<std::promise<T>> promise = std::make_shared<std::promise<T>>();
    std::future<T> future = promise->get_future();
    Handler<T> handler() {
        return [p = promise](T value) { p->set_value(std::move(value)); };
    }
    T get() { return await(future); }
    bool ready() { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
};

class P2pTest : public ::testing::Test {
protected:
    asio::io_context io;
    std::vector<std::thread> threads;
    std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>> work =
        std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(io.get_executor());

    void SetUp() override {
        for (int i = 0; i < 3; ++i) threads.emplace_back([this] { io.run(); });
    }

    // Every endpoint closed and every handle dropped by now: run() must come back on its own once the work
    // guard goes, which shows that no socket wait, timer or handler outlives the endpoints.
    void TearDown() override {
        work.reset();
        const auto deadline = std::chrono::steady_clock::now() + generous;
        while (!io.stopped() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(io.stopped()) << "work was left on the io_context after the endpoints closed";
        io.stop();
        for (auto& t : threads) t.join();
    }

    EndpointConfig config(std::chrono::milliseconds idle = std::chrono::seconds(30)) {
        EndpointConfig c;
        c.secret_key = generate_secret_key();
        c.alpn_protocols = {relay_alpn};
        c.bind_addresses = {{"127.0.0.1", 0}};
        c.idle_timeout = idle;
        c.max_incoming_bidi_streams = 1;
        return c;
    }

    std::shared_ptr<Endpoint> bind(EndpointConfig c) {
        auto bound = Endpoint::bind(io, std::move(c));
        if (!bound) {
            ADD_FAILURE() << bound.error().message;
            std::abort();
        }
        return bound.value();
    }

    ConnectOptions dial(const Endpoint& server, std::string alpn = relay_alpn) {
        ConnectOptions o;
        o.address = server.local_addresses().at(0);
        o.expected_node_id = server.node_id();
        o.alpn = std::move(alpn);
        return o;
    }
};

}  // namespace platform::p2p::testing
