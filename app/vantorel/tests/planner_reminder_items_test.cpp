// The reminder items of one day.

#include "planner/reminder_items.hpp"

#include <gtest/gtest.h>

namespace {

using vantorel::planner::dated_items_on;
using vantorel::planner::ReminderItem;
using vantorel_core::CalendarEvent;

// Checks which calendar events become reminder items for a given year, month and day, and what
// each item holds. The first test passes one event at a time and compares the whole item, or
// expects none; the second passes a list and looks at order and repeats. Both build their events
// through this helper, which leaves the fourth field empty.
CalendarEvent event(std::string date, std::optional<std::string> time, std::string title) {
    return CalendarEvent{std::move(date), std::move(time), std::move(title), std::nullopt};
}

TEST(DatedItemsOn, OneEventPerCase) {
    struct Case {
        const char* name;
        CalendarEvent event;
        std::optional<ReminderItem> expected;
    };
    // An item's key is date, time text and title joined by spaces, and its number counts minutes
    // from midnight: 14:30 gives 14 * 60 + 30 = 870, and 9:05 gives 545.
    const Case cases[] = {
        {"timed event of the day", event("2026-03-05", "14:30", "회의"), ReminderItem{"2026-03-05 14:30 회의", 870, "회의"}},
        {"midnight", event("2026-03-05", "00:00", "a"), ReminderItem{"2026-03-05 00:00 a", 0, "a"}},
        {"last minute", event("2026-03-05", "23:59", "b"), ReminderItem{"2026-03-05 23:59 b", 1439, "b"}},
        {"key keeps the stored time text", event("2026-03-05", "9:05", "c"), ReminderItem{"2026-03-05 9:05 c", 545, "c"}},
        {"no time", event("2026-03-05", std::nullopt, "d"), std::nullopt},
        {"time that does not read", event("2026-03-05", "25:00", "e"), std::nullopt},
        {"time that is no time", event("2026-03-05", "soon", "f"), std::nullopt},
        {"date that does not read", event("next friday", "10:00", "g"), std::nullopt},
        {"other day", event("2026-03-06", "10:00", "h"), std::nullopt},
        {"other month", event("2026-04-05", "10:00", "i"), std::nullopt},
        {"other year only", event("2025-03-05", "10:00", "j"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = dated_items_on({c.event}, 2026, 3, 5);
        if (c.expected) {
            // Stops the test here on a wrong size, since items[0] does not exist in an empty list.
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(items[0], *c.expected);
        } else {
            EXPECT_TRUE(items.empty());
        }
    }
}

TEST(DatedItemsOn, KeepsTheStoreOrderAndEqualEvents) {
    const std::vector<CalendarEvent> events = {
        event("2026-03-05", "18:00", "late"), event("2026-03-05", "08:00", "early"),
        event("2026-03-04", "09:00", "yesterday"), event("2026-03-05", "08:00", "early")};
    const auto items = dated_items_on(events, 2026, 3, 5);
    // Four events go in and the one of the 4th drops out. 18:00 staying ahead of 08:00 shows that
    // nothing is sorted by time.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].title, "late");
    EXPECT_EQ(items[1].title, "early");
    EXPECT_EQ(items[1].key, items[2].key) << "equal events give equal keys; the caller announces the key once";
}

}  // namespace
