/*
 * Filters calendar events down to one day's timed ones and turns each into a key, a start minute
 * and a title, skipping unreadable entries without an error.
 */
#include "planner/reminder_items.hpp"

#include <fmt/core.h>

#include "vantorel_core/planner/calendar.hpp"

namespace vantorel::planner {

std::vector<ReminderItem> dated_items_on(const std::vector<vantorel_core::CalendarEvent>& events, std::int32_t year,
                                         std::uint32_t month, std::uint32_t day) {
    std::vector<ReminderItem> items;
    for (const vantorel_core::CalendarEvent& event : events) {
        const std::optional<vantorel_core::Date> date = vantorel_core::parse_date(event.date);
        // The missing date is tested first, since the comparisons after it read through `date`.
        if (!date || date->year != year || date->month != month || date->day != day) continue;
        if (!event.time) continue;
        const std::optional<vantorel_core::TimeOfDay> time = vantorel_core::parse_time(*event.time);
        if (!time) continue;
        // A time of 09:30 gives 9 * 60 + 30 = 570.
        items.push_back(ReminderItem{fmt::format("{} {} {}", event.date, *event.time, event.title),
                                     time->hour * 60 + time->minute, event.title});
    }
    return items;
}

}  // namespace vantorel::planner
