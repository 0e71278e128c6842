#pragma once
// A window's health sampler: every 2 s this process's CPU and memory use, and on every fifth cycle (the first
// included) whether the hosted gateway, or failing that a public connectivity check, answers a HEAD request.
// Its findings go to the window's shared HealthStatus, which the status bar reads.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "account/health_status.hpp"
#include "account/thread_start.hpp"
#include "platform/process/self.hpp"

namespace vantorel::account {

inline constexpr std::chrono::milliseconds health_sampling_period{2000};
inline constexpr int health_probe_every = 5;
inline constexpr std::chrono::seconds health_probe_connect_limit{4};
inline constexpr std::chrono::seconds health_probe_total_limit{6};

// The built-in connectivity check: plain http, path "/generate_204".
std::string_view builtin_connectivity_check_url();

// VANTOREL_CONNCHECK when it is set, valid UTF-8 and not blank (used as it stands), else the built-in check.
std::string connectivity_check_url(const std::optional<std::string>& override_value);

// The CPU use between two samples in percent of one processor: CPU time used over the wall time between them.
float cpu_percent_between(const platform::process::SelfUsage& before, std::chrono::steady_clock::time_point when_before,
                          const platform::process::SelfUsage& now, std::chrono::steady_clock::time_point when_now);

struct HealthSamplerOptions {
    std::chrono::milliseconds period = health_sampling_period;
    // Waits one period; returns early when the stop token is set.
    std::function<void(std::chrono::milliseconds, std::stop_token)> sleep;
    std::function<std::optional<platform::process::SelfUsage>()> sample = platform::process::self_usage;
    std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
    // Whether the URL gave any HTTP answer to a HEAD request (4 s to connect, 6 s in all).
    std::function<bool(const std::string& url)> probe;
    // The environment as the probe reads it (VANTOREL_CONNCHECK): none when unset or not UTF-8; by default
    // the process's own.
    std::function<std::optional<std::string>(const char* name)> env;
    // The program never stops a sampler; tests do.
    std::stop_token stop;
    StartThread start = start_detached_thread;
};

// Any HTTP answer to a HEAD request counts, whatever its status.
bool head_request_answered(const std::string& url);

// Where the sampler keeps its findings: applies a change to the shared record under the record's lock.
using HealthChange = std::function<void(HealthStatus&)>;
using HealthStore = std::function<void(const HealthChange& change)>;

// The store of a shared slot that holds its HealthStatus in `value` behind its `mutex`; a slot that counts
// its writes (`modify`) counts these too.
template <class Slot>
HealthStore health_store_of(std::shared_ptr<Slot> slot) {
    return [slot = std::move(slot)](const HealthChange& change) {
        if constexpr (requires { slot->modify(change); }) {
            slot->modify(change);
        } else {
            std::lock_guard lock(slot->mutex);
            change(slot->value);
        }
    };
}

// The thread body (named "health-sampler"); runs until the stop token is set, which the program never does.
void health_sampler(const HealthStore& store, std::string gateway_base, HealthSamplerOptions options);

// Starts the sampler thread with its own handle to the record behind `store`.
void start_health_sampler(HealthStore store, std::string gateway_base, HealthSamplerOptions options = {});

// A new shared record with its initial values, and a thread that keeps it current. `Slot` is the window's
// shared-slot type for the record (a `mutex` and the HealthStatus in `value`).
template <class Slot>
std::shared_ptr<Slot> spawn_health_sampler(std::string gateway_base, HealthSamplerOptions options = {}) {
    auto slot = std::make_shared<Slot>();
    start_health_sampler(health_store_of(slot), std::move(gateway_base), std::move(options));
    return slot;
}

}  // namespace vantorel::account
