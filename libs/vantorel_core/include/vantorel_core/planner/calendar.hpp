#pragma once
// Dates and times as the planner keeps them, and the calendar's layout helpers. What a person types or an
// agent passes is read strictly and stored in one form ("YYYY-MM-DD", "HH:MM"); what files already hold is
// read leniently, so that items stored before in another form still find their day. Everything here is
// total: text that does not read gives nullopt, a refusal or an empty list.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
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

// A stored date: "YYYY-MM-DD" at the start of the text (cut before a space, "(", "T" or tab).
std::optional<Date> parse_date(std::string_view text);
// A stored time: "H:MM" at the start of the text (cut before a space or tab).
std::optional<TimeOfDay> parse_time(std::string_view text);

// The field of a planner item that a typed line or an agent's call got wrong.
enum class ItemField { Date, Time, Due, Title };
// "date", "time", "due", "title": the names agents pass them under.
std::string_view item_field_name(ItemField field);

// A given date: a real calendar day written as a four-digit year from 0001 to 9999, a month and a day of
// one or two digits each, joined by "-"; white space around it is ignored. Nothing else.
std::optional<Date> read_date(std::string_view text);
// A given time: an hour and a minute of one or two digits each around ":", 00:00 to 23:59, or on a
// 12-hour clock followed by white space and AM or PM in any case ("9:30 PM" is 21:30; the hour 1 to 12);
// white space around it is ignored. Nothing else ("10:30pm" and "10:30:00" included).
std::optional<TimeOfDay> read_time(std::string_view text);
struct DateTime {
    Date date;
    std::optional<TimeOfDay> time;

    bool operator==(const DateTime&) const = default;
};
// A given date, or a date and a time joined by "T" or one space ("2026-12-23T10:00", "2026-12-23 10:00").
// Refused as the date when the date part does not read, as the time when the time part does not.
std::variant<DateTime, ItemField> read_date_time(std::string_view text);
// "YYYY-MM-DD", zero-padded.
std::string format_date(Date date);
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
// A typed todo line: the text, and the due date after its last "@" when what follows that "@" starts with a
// digit (then it must be a date, or the line is refused as its due date); a line with no text is refused
// as its title.
std::variant<TodoInput, ItemField> split_todo_due(std::string_view line);

struct EventInput {
    std::string date;
    std::optional<std::string> time;
    std::string title;

    bool operator==(const EventInput&) const = default;
};
// An event as an agent gives it: the date (or a date and time), the optional time and the title, checked
// in that order; a time in both the date and `time` must be the same. The date and time in stored form.
std::variant<EventInput, ItemField> read_event(std::string_view date, std::optional<std::string_view> time,
                                               std::string_view title);
// A typed calendar line: "date[Ttime] [time] [AM|PM] title". A second word that starts with a digit and
// holds ":" is meant as the time and must be one; a word AM or PM (any case) after the time makes it a
// 12-hour clock's, whose hour must be 1 to 12.
std::variant<EventInput, ItemField> parse_event_input(std::string_view line);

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
