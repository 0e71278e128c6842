#pragma once
// Dates and times as the planner keeps them (the text the user typed), and the calendar's layout helpers.
// Everything here is total: text that does not read gives nullopt or an empty list.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantorel_core/text/i18n.hpp"

namespace vantorel_core {

struct TodoItem;

struct Date {
    std::int32_t year = 0;
    std::uint32_t month = 0;
    std::uint32_t day = 0;

    bool operator==(const Date&) const = default;
};

struct TimeOfDay {
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;

    bool operator==(const TimeOfDay&) const = default;
};

// "YYYY-MM-DD" at the start of the text (cut before a space, "(", "T" or tab).
std::optional<Date> parse_date(std::string_view text);
// "H:MM" at the start of the text (cut before a space or tab).
std::optional<TimeOfDay> parse_time(std::string_view text);
// Gregorian month lengths for years -262143 … 262142; 30 outside that range or for a month above 12.
std::uint32_t days_in_month(std::int32_t year, std::uint32_t month);
// The month page in weeks of seven cells from Sunday: day numbers, 0 for blank cells.
std::vector<std::uint32_t> month_grid(std::int32_t year, std::uint32_t month);
// The month page heading in the given language.
std::string format_calendar_label(Language language, std::int32_t year, std::uint32_t month);
// "HH:MM".
std::string format_time(TimeOfDay time);

struct TodoInput {
    std::string text;
    std::optional<std::string> due;

    bool operator==(const TodoInput&) const = default;
};
// A typed todo line: the text, and the due date after its last "@" when that reads as a date.
TodoInput split_todo_due(std::string_view line);

struct EventInput {
    std::string date;
    std::optional<std::string> time;
    std::string title;

    bool operator==(const EventInput&) const = default;
};
// A typed calendar line: "date [time] title".
std::optional<EventInput> parse_event_input(std::string_view line);

struct TimedItem {
    std::uint32_t at = 0;
    std::string text;
};
struct UpcomingItem {
    std::string text;
    std::uint32_t ahead = 0;

    bool operator==(const UpcomingItem&) const = default;
};
// Items from `now` to `now + window` (both included), nearest first.
std::vector<UpcomingItem> upcoming_items(std::uint32_t now, const std::vector<TimedItem>& items, std::uint32_t window);
// Positions of the todos due on that day.
std::vector<std::size_t> todos_due_on(const std::vector<TodoItem>& todos, std::int32_t year, std::uint32_t month,
                                      std::uint32_t day);

}  // namespace vantorel_core
