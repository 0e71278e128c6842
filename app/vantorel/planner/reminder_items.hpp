#pragma once
// The reminder items of one day: every calendar event dated that day that has a time of day. The window's
// update loop announces them shortly before they start.

#include <cstdint>
#include <string>
#include <vector>

#include "vantorel_core/planner/workspace_store.hpp"

namespace vantorel::planner {

struct ReminderItem {
    std::string key;           // the stored date, time and title joined by single spaces
    std::uint32_t minute = 0;  // minute of the day of the event's time
    std::string title;

    bool operator==(const ReminderItem&) const = default;
};

// The items of the events dated (year, month, day) whose time reads as a time of day, in the events' order.
// Events whose date or time does not read are left out; todos take no part.
std::vector<ReminderItem> dated_items_on(const std::vector<vantorel_core::CalendarEvent>& events, std::int32_t year,
                                         std::uint32_t month, std::uint32_t day);

}  // namespace vantorel::planner
