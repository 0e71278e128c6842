#pragma once
// Waiting for the next broadcast event on an Asio executor, so an idle subscription holds no thread.
// Usable with any completion token (a callback, asio::use_awaitable, ...); the completion runs on the executor.

#include <asio/async_result.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>

#include <memory>
#include <utility>

#include "relay/event_bus.hpp"

namespace relay {

template <class Executor, class CompletionToken>
auto async_receive_relay_event(RelayEventReceiver& receiver, Executor executor, CompletionToken&& token) {
    return asio::async_initiate<CompletionToken, void(RelayReceipt)>(
        [&receiver](auto handler, Executor executor) {
            using Handler = decltype(handler);
            struct Waiter final : RelayReceiveWaiter {
                Waiter(Handler h, Executor ex) : handler(std::move(h)), work(asio::make_work_guard(ex)) {}
                void complete(RelayReceipt receipt) override {
                    auto ex = work.get_executor();
                    asio::post(ex, [h = std::move(handler), r = std::move(receipt),
                                    w = std::move(work)]() mutable { std::move(h)(std::move(r)); });
                }
                Handler handler;
                asio::executor_work_guard<Executor> work;
            };
            receiver.await_next(std::make_unique<Waiter>(std::move(handler), std::move(executor)));
        },
        token, std::move(executor));
}

}  // namespace relay
