#pragma once
// Wall-clock time as the stores record it.

#include <cstdint>

namespace vantorel_core {

// Milliseconds since the Unix epoch (UTC), truncated; 0 when the clock reads before 1970.
std::uint64_t now_millis();

}  // namespace vantorel_core
