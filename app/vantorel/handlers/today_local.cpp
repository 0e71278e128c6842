/*
 * Converts the current clock time to a calendar date, using the reentrant localtime_r with its own
 * buffer.
 */
#include "handlers/today_local.hpp"

#include <ctime>

namespace vantorel::handlers {

vantorel_core::Date today_local() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The tm year counts from 1900 and its month from 0: 125 and 2 become 2025 and March (3).
    return {local.tm_year + 1900, static_cast<std::uint32_t>(local.tm_mon + 1), static_cast<std::uint32_t>(local.tm_mday)};
}

}  // namespace vantorel::handlers
