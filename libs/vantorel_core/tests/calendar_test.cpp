#include "vantorel_core/planner/calendar.hpp"

#include <gtest/gtest.h>

#include "vantorel_core/planner/workspace_store.hpp"

namespace vantorel_core {
namespace {

TEST(Calendar, ParseDate) {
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
    EXPECT_EQ(days_in_month(2025, 13), 30u);
    EXPECT_EQ(days_in_month(262142, 12), 30u);  // the next month's first day is out of range
    EXPECT_EQ(days_in_month(262142, 11), 30u);
    EXPECT_EQ(days_in_month(262142, 10), 31u);
    EXPECT_EQ(days_in_month(-262144, 1), 30u);

    auto january = month_grid(2025, 1);
    ASSERT_EQ(january.size(), 35u);
    EXPECT_EQ(std::vector<std::uint32_t>(january.begin(), january.begin() + 4), (std::vector<std::uint32_t>{0, 0, 0, 1}));
    EXPECT_EQ(january[33], 31u);
    EXPECT_EQ(january[34], 0u);
    auto february = month_grid(2026, 2);
    ASSERT_EQ(february.size(), 28u);
    EXPECT_EQ(february.front(), 1u);
    EXPECT_EQ(february.back(), 28u);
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
    EXPECT_EQ(format_calendar_label(Language::English, 2025, 13), "? 2025");
    EXPECT_EQ(format_calendar_label(Language::English, -5, 0), "January -5");
}

TEST(Calendar, TypedTodoLines) {
    EXPECT_EQ(split_todo_due("report @2025-01-05 @2025-02-01"), (TodoInput{"report @2025-01-05", "2025-02-01"}));
    EXPECT_EQ(split_todo_due("buy milk @ tomorrow"), (TodoInput{"buy milk @ tomorrow", std::nullopt}));
    EXPECT_EQ(split_todo_due(" call Jo @ 2025-01-05 evening "), (TodoInput{"call Jo", "2025-01-05 evening"}));
    EXPECT_EQ(split_todo_due("@2025-01-05"), (TodoInput{"", "2025-01-05"}));
    EXPECT_EQ(split_todo_due("plain"), (TodoInput{"plain", std::nullopt}));
}

TEST(Calendar, TypedEventLines) {
    const std::pair<std::string, std::optional<EventInput>> cases[] = {
        {"2025-01-05 10:30 Standup", EventInput{"2025-01-05", "10:30", "Standup"}},
        {"2025-01-05 Lunch with Kim", EventInput{"2025-01-05", std::nullopt, "Lunch with Kim"}},
        {"2025-1-5 9:5 Early", EventInput{"2025-1-5", "09:05", "Early"}},
        {"2025-01-05 25:00 Party", EventInput{"2025-01-05", std::nullopt, "25:00 Party"}},
        {"2025-01-05 10:30", std::nullopt},
        {"2025-01-05", std::nullopt},
        {"Lunch 2025-01-05", std::nullopt},
        {"2025-01-05 10:30   ", std::nullopt},
        {"2025-01-05\u3000Tea", EventInput{"2025-01-05", std::nullopt, "Tea"}},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(parse_event_input(line), expected) << line;
}

TEST(Calendar, UpcomingReminders) {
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
