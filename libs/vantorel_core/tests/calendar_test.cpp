/*
 * Checks how dates, times, to-do lines and event lines are read, how months are laid out, and how
 * due items are found. Two kinds of reading stand side by side: parse_date and parse_time tolerate
 * plus signs and some trailing text, while read_date_time, read_time and the line readers are
 * strict. The table tests print the text of a row that fails.
 */
#include "vantorel_core/planner/calendar.hpp"

#include <gtest/gtest.h>

#include "vantorel_core/planner/workspace_store.hpp"

namespace vantorel_core {
namespace {

TEST(Calendar, ParseDate) {
    // The day must exist, so February 29 passes in 2000 and fails in 2100. A blank, "T" or "(" may
    // follow the day and the rest is ignored, while an x or another "-" spoils the date. Years are
    // not held to four digits here; the last day accepted is December 30, 262142.
    const std::pair<std::string, std::optional<Date>> cases[] = {
        {"2024-02-29", Date{2024, 2, 29}},   {"2000-02-29", Date{2000, 2, 29}},
        {"2025-02-29", std::nullopt},        {"2100-02-29", std::nullopt},
        {"2025-1-5", Date{2025, 1, 5}},      {"  2025-01-05  ", Date{2025, 1, 5}},
        {"2025-13-01", std::nullopt},        {"2025-00-10", std::nullopt},
        {"2025-01-00", std::nullopt},        {"2025-01-32", std::nullopt},
        {"2025/01/05", std::nullopt},        {"2025-01", std::nullopt},
        {"2025-01-05-", std::nullopt},       {"-2025-01-05", std::nullopt},
        {"+2025-+1-+5", Date{2025, 1, 5}},   {"2025-01-05T10:00", Date{2025, 1, 5}},
        {"2025-01-05(월)", Date{2025, 1, 5}}, {"2025-01-05\tmore", Date{2025, 1, 5}},
        {"2025-01-05x", std::nullopt},       {"007-01-05", Date{7, 1, 5}},
        {"2025--1-05", std::nullopt},        {"99999999999-01-01", std::nullopt},
        {"262142-12-30", Date{262142, 12, 30}}, {"262142-12-31", std::nullopt},
        {"\u30002025-01-05", Date{2025, 1, 5}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse_date(text), expected) << text;
}

TEST(Calendar, ParseTime) {
    // Text after a blank is ignored, so "10:30 am" passes and "10:30am" does not. The am has no
    // meaning here, unlike in read_time.
    const std::pair<std::string, std::optional<TimeOfDay>> cases[] = {
        {"9:5", TimeOfDay{9, 5}},      {"09:05", TimeOfDay{9, 5}},  {"23:59", TimeOfDay{23, 59}},
        {"24:00", std::nullopt},       {"12:60", std::nullopt},     {"12", std::nullopt},
        {"12:", std::nullopt},         {":30", std::nullopt},       {"10:30:00", std::nullopt},
        {"10:30am", std::nullopt},     {"10:30 am", TimeOfDay{10, 30}}, {"+1:+2", TimeOfDay{1, 2}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse_time(text), expected) << text;
}

TEST(Calendar, MonthLengthsAndGrids) {
    EXPECT_EQ(days_in_month(2024, 2), 29u);
    EXPECT_EQ(days_in_month(2025, 2), 28u);
    EXPECT_EQ(days_in_month(1900, 2), 28u);
    // 30 is the fallback for a month that does not exist. It also comes back at the ends of the
    // date range, where December and January would have 31.
    EXPECT_EQ(days_in_month(2025, 13), 30u);
    EXPECT_EQ(days_in_month(262142, 12), 30u);  // the next month's first day is out of range
    EXPECT_EQ(days_in_month(262142, 11), 30u);
    EXPECT_EQ(days_in_month(262142, 10), 31u);
    EXPECT_EQ(days_in_month(-262144, 1), 30u);

    // Weeks start on Sunday, and zeros pad the grid to whole weeks. January 2025 starts on a
    // Wednesday, so three zeros come first; 3 + 31 = 34 cells round up to 35, with day 31 at index
    // 33.
    auto january = month_grid(2025, 1);
    ASSERT_EQ(january.size(), 35u);
    EXPECT_EQ(std::vector<std::uint32_t>(january.begin(), january.begin() + 4), (std::vector<std::uint32_t>{0, 0, 0, 1}));
    EXPECT_EQ(january[33], 31u);
    EXPECT_EQ(january[34], 0u);
    // Starts on a Sunday and has exactly four weeks, so there is no padding.
    auto february = month_grid(2026, 2);
    ASSERT_EQ(february.size(), 28u);
    EXPECT_EQ(february.front(), 1u);
    EXPECT_EQ(february.back(), 28u);
    // Starts on a Saturday: 6 + 31 = 37 cells need six weeks, which makes 42.
    auto march = month_grid(2025, 3);
    ASSERT_EQ(march.size(), 42u);
    EXPECT_EQ(march[6], 1u);
    EXPECT_EQ(month_grid(2024, 2)[4 + 28], 29u);  // February 2024 starts on a Thursday
    EXPECT_TRUE(month_grid(2025, 0).empty());
    EXPECT_TRUE(month_grid(2025, 13).empty());
    EXPECT_TRUE(month_grid(262143, 1).empty());
    EXPECT_FALSE(month_grid(-262143, 1).empty());
}

TEST(Calendar, MonthHeadings) {
    EXPECT_EQ(format_calendar_label(Language::English, 2025, 12), "December 2025");
    EXPECT_EQ(format_calendar_label(Language::Korean, 2025, 12), "2025년 12월");
    EXPECT_EQ(format_calendar_label(Language::SimplifiedChinese, 2025, 12), "2025年 12月");
    EXPECT_EQ(format_calendar_label(Language::German, 2025, 12), "12/2025");
    // A month out of range still gives a heading: 13 shows a question mark and 0 reads as January.
    EXPECT_EQ(format_calendar_label(Language::English, 2025, 13), "? 2025");
    EXPECT_EQ(format_calendar_label(Language::English, -5, 0), "January -5");
}

// What a person types or an agent passes: a real day in one written form, a time in range, nothing else.
TEST(Calendar, GivenDatesAndTimesAreReadStrictly) {
    // The result is either the date and time or the field to blame. The year needs four digits and
    // cannot be 0, while month and day may have one digit. After a good date, a malformed time is
    // blamed on Time, but a bare "T" or words that do not look like a time count against Date.
    const std::pair<std::string, std::variant<DateTime, ItemField>> cases[] = {
        {"2026-12-23", DateTime{{2026, 12, 23}, std::nullopt}},
        {"  2026-12-21  ", DateTime{{2026, 12, 21}, std::nullopt}},
        {"2026-1-5", DateTime{{2026, 1, 5}, std::nullopt}},
        {"2024-02-29", DateTime{{2024, 2, 29}, std::nullopt}},
        {"0001-01-01", DateTime{{1, 1, 1}, std::nullopt}},
        {"9999-12-31", DateTime{{9999, 12, 31}, std::nullopt}},
        {"2026-12-23T10:00", DateTime{{2026, 12, 23}, TimeOfDay{10, 0}}},
        {"2026-12-23 10:00", DateTime{{2026, 12, 23}, TimeOfDay{10, 0}}},
        {"2026-12-23T9:05", DateTime{{2026, 12, 23}, TimeOfDay{9, 5}}},
        {"2026-02-30", ItemField::Date},
        {"2025-02-29", ItemField::Date},
        {"2026-13-01", ItemField::Date},
        {"0-01-01", ItemField::Date},
        {"0000-01-01", ItemField::Date},
        {"10000-01-01", ItemField::Date},
        {"+2026-12-20", ItemField::Date},
        {"2026-+1-05", ItemField::Date},
        {"26-12-20", ItemField::Date},
        {"2026/12/20", ItemField::Date},
        {"2026-12-20 (anything at all)", ItemField::Date},
        {"2026-12-20(월)", ItemField::Date},
        {"2026-12-20x", ItemField::Date},
        {"someday", ItemField::Date},
        {"", ItemField::Date},
        {"2026-12-20T25:99 junk", ItemField::Time},
        {"2026-12-20T25:00", ItemField::Time},
        {"2026-12-20T10:60", ItemField::Time},
        {"2026-12-20T10:00:00", ItemField::Time},
        {"2026-12-20 10:30 PM", DateTime{{2026, 12, 20}, TimeOfDay{22, 30}}},
        {"2026-12-20T12:15 am", DateTime{{2026, 12, 20}, TimeOfDay{0, 15}}},
        {"2026-12-20 13:30 PM", ItemField::Time},
        {"2026-12-20 10:30 later", ItemField::Time},
        {"2026-12-20T", ItemField::Date},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(read_date_time(text), expected) << text;

    // With AM or PM the hour must be 1 to 12. PM adds 12 except at 12 itself, so 10:30 PM is 22:30
    // and 12:15 pm stays 12:15, while 12:00 AM becomes 00:00. Unlike parse_time, this refuses a
    // plus sign.
    const std::pair<std::string, std::optional<TimeOfDay>> times[] = {
        {"9:05", TimeOfDay{9, 5}},  {" 23:59 ", TimeOfDay{23, 59}}, {"00:00", TimeOfDay{0, 0}},
        {"24:00", std::nullopt},    {"12:60", std::nullopt},        {"9:5", TimeOfDay{9, 5}},
        {"10:30:00", std::nullopt}, {"+1:02", std::nullopt},        {"123:00", std::nullopt},
        {"", std::nullopt},
        // A 12-hour clock's time, its AM or PM after it in any case, with or without a space or dots.
        {"10:30 PM", TimeOfDay{22, 30}}, {"9:30 pm", TimeOfDay{21, 30}}, {"12:15 pm", TimeOfDay{12, 15}},
        {"12:00 AM", TimeOfDay{0, 0}},   {"1:05 Am", TimeOfDay{1, 5}},   {" 11:59\tPM ", TimeOfDay{23, 59}},
        {"13:30 PM", std::nullopt},      {"0:30 AM", std::nullopt},      {"10:30pm", TimeOfDay{22, 30}},
        {"10:30 PM x", std::nullopt},    {"10:30 P.M.", TimeOfDay{22, 30}}, {"10:30pm pm", std::nullopt},
    };
    for (const auto& [text, expected] : times) EXPECT_EQ(read_time(text), expected) << text;
    // The year is padded to the four digits that read_date_time asks for, so year 7 can be read
    // back.
    EXPECT_EQ(format_date({7, 3, 4}), "0007-03-04");
    EXPECT_EQ(format_date({2026, 12, 23}), "2026-12-23");
}

TEST(Calendar, TypedTodoLines) {
    // The last "@" decides, and an earlier one stays in the title. If a date follows, it must be a
    // real day with nothing after it, or Due is blamed. Where no date follows, as in "@ tomorrow"
    // or a mail address, the whole line is the title. A due date is returned in padded form,
    // "2026-1-5" as "2026-01-05".
    const std::pair<std::string, std::variant<TodoInput, ItemField>> cases[] = {
        {"report @2025-01-05 @2025-02-01", TodoInput{"report @2025-01-05", "2025-02-01"}},
        {"buy milk @ tomorrow", TodoInput{"buy milk @ tomorrow", std::nullopt}},
        {"mail bob@example.com", TodoInput{"mail bob@example.com", std::nullopt}},
        {" call Jo @ 2026-1-5 ", TodoInput{"call Jo", "2026-01-05"}},
        {"plain", TodoInput{"plain", std::nullopt}},
        {"call Jo @ 2025-01-05 evening", ItemField::Due},
        {"dentist @2026-02-30", ItemField::Due},
        {"standup @2026-12-23T10:00", ItemField::Due},
        {"@2025-01-05", ItemField::Title},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(split_todo_due(line), expected) << line;
}

TEST(Calendar, TypedEventLines) {
    // A line is a date, an optional time and a title. "25:00" is meant as a time and blamed on
    // Time, while "9 pm dinner" has no colon and is all title. One AM or PM goes to the time, and
    // only as a whole word, so "9:30pm pm dinner" keeps its second pm and "PMO sync" stays whole.
    // "9:30 PM" with nothing after it lacks a title.
    const std::pair<std::string, std::variant<EventInput, ItemField>> cases[] = {
        {"2025-01-05 10:30 Standup", EventInput{"2025-01-05", "10:30", "Standup"}},
        {"2025-01-05 Lunch with Kim", EventInput{"2025-01-05", std::nullopt, "Lunch with Kim"}},
        {"2025-1-5 9:05 Early", EventInput{"2025-01-05", "09:05", "Early"}},
        {"2026-12-23T10:00 standup", EventInput{"2026-12-23", "10:00", "standup"}},
        {"2026-12-20 (anything at all)", EventInput{"2026-12-20", std::nullopt, "(anything at all)"}},
        {"2025-01-05\u3000Tea", EventInput{"2025-01-05", std::nullopt, "Tea"}},
        {"2026-02-30 dentist appointment", ItemField::Date},
        {"Lunch 2025-01-05", ItemField::Date},
        {"+2026-12-20 x", ItemField::Date},
        {"0-01-01 x", ItemField::Date},
        {"2026-12-20T25:99 junk", ItemField::Time},
        {"2025-01-05 25:00 Party", ItemField::Time},
        {"2025-01-05 10:30:00 Party", ItemField::Time},
        {"2025-01-05 10:30", ItemField::Title},
        {"2025-01-05", ItemField::Title},
        // A separate AM or PM is the time's, any case; its hour must be one of a 12-hour clock's.
        {"2026-12-17 9:30 PM dinner", EventInput{"2026-12-17", "21:30", "dinner"}},
        {"2026-12-17 12:15 pm lunch", EventInput{"2026-12-17", "12:15", "lunch"}},
        {"2026-12-17 12:00 AM midnight", EventInput{"2026-12-17", "00:00", "midnight"}},
        {"2026-12-17T10:30 am call", EventInput{"2026-12-17", "10:30", "call"}},
        {"2026-12-17 9:30 PM", ItemField::Title},
        {"2026-12-17 13:30 PM late", ItemField::Time},
        {"2026-12-17 0:30 am early", ItemField::Time},
        {"2026-12-17 PM review", EventInput{"2026-12-17", std::nullopt, "PM review"}},
        {"2026-12-17 9 pm dinner", EventInput{"2026-12-17", std::nullopt, "9 pm dinner"}},
        {"2026-12-17 9:30pm dinner", EventInput{"2026-12-17", "21:30", "dinner"}},
        {"2026-12-17 9:30pm pm dinner", EventInput{"2026-12-17", "21:30", "pm dinner"}},
        {"2026-12-17 9:30xm dinner", ItemField::Time},
        {"2026-12-17 9:30 PMO sync", EventInput{"2026-12-17", "09:30", "PMO sync"}},
        {"2025-01-05 10:30   ", ItemField::Title},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(parse_event_input(line), expected) << line;
}

// The half of the day after a time reads the same wherever the event comes from: a line typed in the
// Calendar tab, and calendar_add's separate time (or a time given with its date). An event is stored at the
// time it names or refused, never twelve hours off and never with the word in its title.
TEST(Calendar, HalfOfDayWordsReadAlikeInTheTabAndInCalendarAdd) {
    struct Case {
        const char* time;
        std::optional<const char*> stored;  // none: refused as a time
    };
    // Case, dots, a trailing comma and full-width letters make no difference, but a doubled dot or
    // an extra letter spoils the time. Hours 21 and 0 are not on a 12-hour clock, so they are
    // refused with p.m. or a.m.
    const Case cases[] = {
        {"9:30 pm", "21:30"},   {"9:30 PM", "21:30"},     {"9:30 Pm", "21:30"},     {"9:30 p.m.", "21:30"},
        {"9:30 P.M.", "21:30"}, {"9:30 PM.", "21:30"},    {"9:30 p.m", "21:30"},    {"9:30 pm,", "21:30"},
        {"9:30pm", "21:30"},    {"9:30p.m.", "21:30"},    {"9:30 ＰＭ", "21:30"},   {"9:30 ｐｍ", "21:30"},
        {"9:30 Ｐ．Ｍ．", "21:30"}, {"9:30 am", "09:30"},  {"9:30 A.M.", "09:30"},   {"12:05 a.m.", "00:05"},
        {"12:05 p.m.", "12:05"}, {"9:30 ＡＭ", "09:30"},  {"21:30 p.m.", std::nullopt}, {"0:30 a.m.", std::nullopt},
        {"9:30pmx", std::nullopt},  {"9:30p..m.", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const std::variant<EventInput, ItemField> expected =
            c.stored ? std::variant<EventInput, ItemField>(EventInput{"2026-12-18", std::string(*c.stored), "dinner"})
                     : std::variant<EventInput, ItemField>(ItemField::Time);
        EXPECT_EQ(parse_event_input(std::string("2026-12-18 ") + c.time + " dinner"), expected) << "Calendar tab";
        // Each case gets a new store, so events.back() below is the event just added.
        WorkspaceStore store;
        const auto added = store.calendar_add("2026-12-18", std::string_view(c.time), "dinner");
        if (c.stored) {
            // ASSERT rather than EXPECT, because back() on an empty list of events would be
            // undefined. It leaves the whole test, so later cases do not run after such a failure.
            ASSERT_TRUE(std::holds_alternative<std::size_t>(added)) << "calendar_add";
            EXPECT_EQ(store.events.back().time, std::optional<std::string>(*c.stored)) << "calendar_add";
        } else {
            EXPECT_EQ(added, (std::variant<std::size_t, ItemField>(ItemField::Time))) << "calendar_add";
        }
        // The third way in has no separate time but one written after the date, and must give the
        // same result as the typed line.
        EXPECT_EQ(read_event(std::string("2026-12-18 ") + c.time, std::nullopt, "dinner"), expected)
            << "calendar_add with the time in the date";
    }
}

TEST(Calendar, UpcomingReminders) {
    // Both ends of the window count: 600 is 0 away and 615 is 15 away, while 616 is too far and
    // 599 has passed. The result is ordered by distance, not by place in items.
    const std::vector<TimedItem> items{{605, "A"}, {600, "B"}, {616, "C"}, {599, "D"}, {615, "E"}};
    EXPECT_EQ(upcoming_items(600, items, 15),
              (std::vector<UpcomingItem>{{"B", 0}, {"A", 5}, {"E", 15}}));
    EXPECT_TRUE(upcoming_items(700, items, 15).empty());
}

TEST(Calendar, TodosDueOnADay) {
    std::vector<TodoItem> todos(5);
    todos[0].due = "2025-01-05";
    todos[2].due = "2025-01-05 evening";
    todos[3].due = "2025-1-5";
    todos[4].due = "soon";
    EXPECT_EQ(todos_due_on(todos, 2025, 1, 5), (std::vector<std::size_t>{0, 2, 3}));
    EXPECT_TRUE(todos_due_on(todos, 2025, 1, 6).empty());
}

}  // namespace
}  // namespace vantorel_core
