#pragma once
// Counts every allocation of the benchmark program (its global operator new is replaced), so a benchmark can
// report the allocations of one step or frame as the difference of two readings.

#include <cstddef>

namespace bench_support {

std::size_t allocation_count();

}  // namespace bench_support
