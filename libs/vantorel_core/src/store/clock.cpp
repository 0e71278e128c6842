/*
 * Gives the system clock's time as milliseconds since the epoch.
 */
#include "vantorel_core/store/clock.hpp"

#include <chrono>

namespace vantorel_core {

std::uint64_t now_millis() {
    auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    // A clock set before the epoch gives 0 instead of wrapping to a huge number.
    return millis < 0 ? 0 : static_cast<std::uint64_t>(millis);
}

}  // namespace vantorel_core
