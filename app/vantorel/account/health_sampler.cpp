/*
 * Runs a loop that measures this process and probes the network, and writes what it finds through
 * the caller's store function. Usage is sampled in each cycle, the network in every fifth, and the
 * loop then sleeps until the next cycle or a stop. CPU use needs two samples, so the loop keeps
 * the last one. The clock, sleep, probe, sample and environment can be replaced through the
 * options.
 */
#include "account/health_sampler.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "base/env.hpp"
#include "platform/http/client.hpp"
#include "vantorel_core/text/text.hpp"

#ifndef VANTOREL_CONNCHECK_BUILTIN
// Used unless the build defines its own address.
#define VANTOREL_CONNCHECK_BUILTIN "http://connectivitycheck.gstatic.com/generate_204"
#endif

namespace vantorel::account {

namespace {

constexpr std::uint64_t bytes_per_mib = 1048576;

// Nothing notifies the condition and its predicate stays false, so the wait ends on the timeout or
// the stop token, not on a spurious wake-up.
void sleep_unless_stopped(std::chrono::milliseconds duration, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait_for(lock, stop, duration, [] { return false; });
}

}  // namespace

std::string_view builtin_connectivity_check_url() { return VANTOREL_CONNCHECK_BUILTIN; }

std::string connectivity_check_url(const std::optional<std::string>& override_value) {
    // Trimming serves the blank test alone: a value with spaces around it is returned with them.
    if (override_value && !vantorel_core::trim(*override_value).empty()) return *override_value;
    return std::string(builtin_connectivity_check_url());
}

float cpu_percent_between(const platform::process::SelfUsage& before, std::chrono::steady_clock::time_point when_before,
                          const platform::process::SelfUsage& now, std::chrono::steady_clock::time_point when_now) {
    const auto wall = std::chrono::duration<double>(when_now - when_before).count();
    const auto used = std::chrono::duration<double>(now.cpu_time - before.cpu_time).count();
    // Guards the division against two samples at the same instant, and keeps a CPU time that did
    // not grow from giving a negative result.
    if (wall <= 0.0 || used <= 0.0) return 0.0f;
    // 0.5 s of CPU time over 2 s gives 25; several busy threads can exceed 100, as 3 s over 2 s
    // gives 150.
    return static_cast<float>(used / wall * 100.0);
}

bool head_request_answered(const std::string& url) {
    platform::http::Request request;
    request.method = "HEAD";
    request.url = url;
    request.timeouts.connect = health_probe_connect_limit;
    request.timeouts.total = health_probe_total_limit;
    return platform::http::send(std::move(request)).ok();
}

void health_sampler(const HealthStore& store, std::string gateway_base, HealthSamplerOptions options) {
    platform::process::name_current_thread("health-sampler");
    // Empty functions are filled in here, because calling an empty std::function throws.
    if (!options.sleep) options.sleep = sleep_unless_stopped;
    if (!options.probe) options.probe = head_request_answered;
    if (!options.clock) options.clock = [] { return std::chrono::steady_clock::now(); };
    auto look_up = [&](const char* name) { return options.env ? options.env(name) : vantorel_core::env_var(name); };

    std::optional<std::pair<platform::process::SelfUsage, std::chrono::steady_clock::time_point>> last;
    for (std::uint64_t cycle = 0; !options.stop.stop_requested(); ++cycle) {
        // A failed sample stores nothing and leaves `last` alone, so the next percentage covers
        // the longer span; the first good sample reports 0.
        std::optional<platform::process::SelfUsage> usage = options.sample ? options.sample() : std::nullopt;
        if (usage) {
            const auto when = options.clock();
            const float percent = last ? cpu_percent_between(last->first, last->second, *usage, when) : 0.0f;
            last.emplace(*usage, when);
            // Whole MiB, rounded down: 1572864 bytes give 1.
            const std::uint64_t mem_mib = usage->resident_bytes / bytes_per_mib;
            store([&](HealthStatus& status) {
                status.cpu_percent = percent;
                status.mem_mib = mem_mib;
                status.sampled = true;
            });
        }
        // True for cycles 0, 5, 10 and so on, so the first probe does not wait.
        if (cycle % health_probe_every == 0) {
            std::uint8_t server = 1;
            bool online = true;
            // An answer from the gateway already proves the network is up; the second probe runs
            // only without one, and server 2 with online true means the gateway alone did not
            // answer.
            if (!options.probe(gateway_base)) {
                server = 2;
                online = options.probe(connectivity_check_url(look_up("VANTOREL_CONNCHECK")));
            }
            store([&](HealthStatus& status) {
                status.server = server;
                status.online = online;
                status.probed = true;
            });
        }
        // A stop that arrived during a probe ends the loop without another sleep.
        if (options.stop.stop_requested()) break;
        options.sleep(options.period, options.stop);
    }
}

void start_health_sampler(HealthStore store, std::string gateway_base, HealthSamplerOptions options) {
    // Copied out first, because the next statement moves `options` into the thread body.
    StartThread start = options.start ? options.start : StartThread(start_detached_thread);
    start([store = std::move(store), base = std::move(gateway_base), options = std::move(options)]() mutable {
        health_sampler(store, std::move(base), std::move(options));
    });
}

}  // namespace vantorel::account
