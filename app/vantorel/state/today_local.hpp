#pragma once
// The local wall clock of the windows: today's date and the minute of the day in the local time zone. The
// window services hold the clock, so tests set the day and the time.

#include <cstdint>

#include "vantorel_core/planner/calendar.hpp"

namespace vantorel::handlers {

// A moment of the local clock, down to the minute.
struct LocalTime {
    std::int32_t year = 1970;
    std::uint32_t month = 1;   // 1-12
    std::uint32_t day = 1;     // 1-31
    std::uint32_t hour = 0;    // 0-23
    std::uint32_t minute = 0;  // 0-59

    bool operator==(const LocalTime&) const = default;
    // 0 … 1439.
    std::uint32_t minute_of_day() const { return hour * 60 + minute; }
};

// The system's clock in the local time zone.
LocalTime system_local_time();

// The current local time from the installed window services' clock.
LocalTime local_now();

// Today's date in the local time zone.
vantorel_core::Date today_local();

}  // namespace vantorel::handlers
