#pragma once

#include <cstdint>

namespace vantorel::account {

// What the health sampler last found, shared between its thread (writer) and the window's status bar (reader)
// behind one mutex.
struct HealthStatus {
    std::uint64_t mem_mib = 0;  // this process's memory in whole MiB
    float cpu_percent = 0.0f;   // this process's CPU use in percent
    std::uint8_t server = 0;    // 0 not probed yet, 1 the gateway answered the last probe, 2 it did not
    bool online = true;         // the internet was reachable at the last probe
    bool probed = false;        // at least one probe has finished
    bool sampled = false;       // at least one CPU and memory sample has been stored
    bool operator==(const HealthStatus&) const = default;
};

}  // namespace vantorel::account
