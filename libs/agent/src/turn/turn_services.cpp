/*
 * Keeps one process-wide set of replaceable functions for models, access tokens, time, crash
 * records and relay events, next to a count of live workers. The set starts out as the defaults,
 * and install_turn_services replaces it whole under a mutex. The worker count is a separate atomic
 * and takes no lock.
 */
#include "agent/turn/turn_services.hpp"

#include <atomic>
#include <chrono>
#include <mutex>

#include "agent/turn/model_roles.hpp"
#include "relay/event_bus.hpp"
#include "vantorel_core/log/log.hpp"

namespace agent {
namespace {

std::mutex services_mutex;
// Built on first use, so the defaults are there even when nothing was installed. Callers hold
// services_mutex.
TurnServices& services_slot() {
    static TurnServices services = default_turn_services();
    return services;
}

std::atomic<std::size_t> live_worker_count{0};

}  // namespace

TurnServices default_turn_services() {
    TurnServices services;
    services.make_model = [](std::string_view role,
                             std::string token) -> vantorel_core::Result<std::unique_ptr<ChatModel>> {
        return std::unique_ptr<ChatModel>(
            std::make_unique<GatewayClient>(hosted_client_for_role(role, std::move(token))));
    };
    services.valid_access_token = [](std::int64_t, const std::function<bool()>&) -> std::optional<std::string> {
        return std::nullopt;
    };
    services.now_millis = [] {
        using namespace std::chrono;
        return static_cast<std::int64_t>(
            duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    };
    // Only the name and the message reach the log; the kind and the last argument are dropped.
    services.record_crash = [](CrashKind, std::string_view name, std::string_view message, std::string_view) {
        vantorel_core::log::error("vantorel", "{}: {}", name, message);
    };
    // A job carries the broadcast only once the relay node runs, so these publish nothing before that.
    services.publish_relay_text = [](relay::RelayEventBus& bus, std::string_view session, std::string_view text) {
        relay::publish_relay_text(bus, session, text);
    };
    services.publish_relay_turn_done = [](relay::RelayEventBus& bus, std::string_view session) {
        relay::publish_relay_turn_done(bus, session);
    };
    return services;
}

void install_turn_services(TurnServices services) {
    std::lock_guard lock(services_mutex);
    services_slot() = std::move(services);
}

const TurnServices& installed_turn_services() {
    std::lock_guard lock(services_mutex);
    return services_slot();
}

std::size_t raise_live_workers() {
    return live_worker_count.fetch_add(1) + 1;
}

std::size_t lower_live_workers() {
    std::size_t count = live_worker_count.load();
    // A failed exchange reloads count, so the loop retries with the current value and stops at 0
    // instead of wrapping the unsigned counter.
    while (count > 0 && !live_worker_count.compare_exchange_weak(count, count - 1)) {
    }
    // After a successful exchange count still holds the old value: from 3 the loop stores 2 and
    // this returns 2.
    return count > 0 ? count - 1 : 0;
}

std::size_t live_workers() {
    return live_worker_count.load();
}

}  // namespace agent
