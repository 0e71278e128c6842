// The calendar tab with today's date fixed: the month grid, today's mark and the per-day counts, the click
// that prefills the input, this month's events, the heading and weekday names by language, the day summary
// from git, and the event rows with their controls (also when the store changed after the frame).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "planner/calendar_tab.hpp"
#include "planner_test_support.hpp"
#include "root_view_host.hpp"
#include "style/theme_color.hpp"
#include "testing/reference_picture.hpp"
#include "testing/temp_dir.hpp"
#include "usage_event_recorder.hpp"
#include "vantorel_core/git/git.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widget_test_support.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;
using frame::theme_color;
using vantorel_core::CalendarEvent;
using vantorel_core::Json;
using vantorel_core::Language;
using vantorel_core::TodoItem;

// Builds an event from plain strings, so a test can also pass a date that does not parse. Leaving
// out the label gives an event without one.
CalendarEvent event(std::string date, std::optional<std::string> time, std::string title,
                    std::optional<std::uint8_t> label = std::nullopt) {
    return CalendarEvent{std::move(date), std::move(time), std::move(title), label};
}

TodoItem todo_due(std::string text, std::optional<std::string> due, bool done = false) {
    return TodoItem{std::move(text), done, std::move(due), std::nullopt, 0};
}

// Each test gets a fresh host, clock and window. Member order matters: the initializer of shown
// calls host.show_first, so host must be declared above it. The constructor body runs after that
// first frame and then fixes the date, which set_today follows with a redraw.
class CalendarTabTest : public ::testing::Test {
  protected:
    CalendarTabTest() { set_today(2025, 3, 12); }

    RootViewHost host;
    UsageEventRecorder recorder;
    // Shared with the closure installed in the services, so writing through this pointer changes
    // what the view reads as the current time.
    std::shared_ptr<handlers::LocalTime> today = std::make_shared<handlers::LocalTime>();
    RootViewHost::Shown shown = host.show_first(
        [](shell::RootView& view, ui::Context<shell::RootView>& cx, ui::Window&) {
            return planner::render_calendar_tab(view, cx);
        },
        {760, 720});

    // Moves the fixed clock to 09:30 on the given day and draws a new frame. Elements looked up
    // before this call belong to the old month, so tests must look them up again afterwards.
    void set_today(std::int32_t year, std::uint32_t month, std::uint32_t day) {
        *today = handlers::LocalTime{year, month, day, 9, 30};
        // The closure holds its own copy of the shared pointer and not the fixture, so the time it
        // reads stays alive as long as the closure does.
        host.services().local_time = [today = today] { return *today; };
        host.install();
        // Changing the clock edits nothing in the view, so the redraw has to be requested
        // explicitly and run to its end before a test looks at the grid.
        if (shown.window) {
            window().window().refresh();
            window().run_until_idle();
        }
    }
    ui::TestWindow& window() { return *shown.window; }
    const shell::RootView& view() { return shown.view.read(); }
    // Applies an edit to the view and waits for the resulting frame. The call must be qualified:
    // this member hides the free function of the same name, and an unqualified call would find the
    // member again.
    void change(const std::function<void(shell::RootView&)>& edit) {
        vantorel::testing::change(shown.view, edit);
        window().run_until_idle();
    }
    void set_store(std::vector<CalendarEvent> events, std::vector<TodoItem> todos = {}) {
        change([&](shell::RootView& v) {
            std::lock_guard lock(v.workspace->mutex);
            v.workspace->store.events = std::move(events);
            v.workspace->store.todos = std::move(todos);
        });
    }
    // Returns a copy, which a test can hold and compare after the store has changed again.
    std::vector<CalendarEvent> events() { return store_of(view()).events; }
    // The id carries the day number without month or year, so it names a cell of whichever month
    // the last frame drew.
    ui::ElementInfo day(std::uint32_t d) { return window().element({ui::ElementId("cal-day", d)}); }
    // The store indexes of the listed events, top to bottom.
    std::vector<std::size_t> listed_order(std::size_t store_size) {
        // Each pair starts with the row's top edge, so sorting orders by screen position. The
        // index comes along as the second part and is what the caller gets back.
        std::vector<std::pair<float, std::size_t>> rows;
        for (std::size_t i = 0; i < store_size; ++i) {
            // The label control's id holds the event's store index, not its row number. Events
            // that are not listed have no such element and are skipped, which lets callers pass
            // the full store size.
            auto found = window().find({ui::ElementId("ev-label", i)});
            if (!found.empty()) rows.emplace_back(found[0].bounds.top(), i);
        }
        std::sort(rows.begin(), rows.end());
        std::vector<std::size_t> out;
        for (const auto& row : rows) out.push_back(row.second);
        return out;
    }
};

// Weeks are counted as the distinct top edges of the day cells. March 2025 has six blanks before
// the 1st, so 6 + 31 = 37 places need six rows; February 2026 has 0 + 28 and fits in four.
TEST_F(CalendarTabTest, GridStartsOnTheFirstsWeekdayAndHasAsManyWeeksAsNeeded) {
    struct Case {
        std::string name;
        std::int32_t year;
        std::uint32_t month, length, weeks, first_column;
    };
    const std::vector<Case> cases = {
        {"February 2026 starts on a Sunday, four weeks", 2026, 2, 28, 4, 0},
        {"March 2025 starts on a Saturday, six weeks", 2025, 3, 31, 6, 6},
        {"August 2025 starts on a Friday, six weeks", 2025, 8, 31, 6, 5},
        {"June 2025 starts on a Sunday, five weeks", 2025, 6, 30, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 1st exists in every month, so the date is valid whatever the case's length.
        set_today(c.year, c.month, 1);
        auto& w = window();
        // Cells of one week must have exactly the same top edge, or a week would be counted more
        // than once.
        std::set<float> rows;
        for (std::uint32_t d = 1; d <= c.length; ++d) rows.insert(day(d).bounds.top());
        EXPECT_EQ(rows.size(), c.weeks);
        // The grid must stop at the month's last day and give no day id to a cell beyond it.
        EXPECT_TRUE(w.find({ui::ElementId("cal-day", c.length + 1)}).empty());
        // The 1st sits under its weekday's header cell, the first Sunday after it under "Sun".
        static const char* const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        // A header cell spans from its name's left edge to the next name's left edge.
        auto under = [&](std::uint32_t d, std::size_t column) {
            const ui::Bounds cell = day(d).bounds;
            const float centre = cell.left() + cell.size.width / 2;
            const float from = w.element_with_text(names[column]).bounds.left();
            // Saturday has no header to its right, so its limit is just past the cell itself. For
            // that column the left limit is therefore what decides.
            const float to = column == 6 ? cell.right() + 1 : w.element_with_text(names[column + 1]).bounds.left();
            return centre > from && centre < to;
        };
        EXPECT_TRUE(under(1, c.first_column));
        // Turns the first column into the date of a Sunday: column 6 gives the 2nd, column 5 the
        // 3rd. For a month that starts on a Sunday it gives the 8th, the Sunday one week later.
        EXPECT_TRUE(under(8 - c.first_column, 0));
    }
}

// Blank cells take the outer size of day cells: a day sits exactly above the same weekday of the next week, in
// the first week with its leading blanks and in the last week with its trailing ones.
TEST_F(CalendarTabTest, DaysOfOneWeekdayShareTheirColumnInEveryWeek) {
    struct Case {
        const char* name;
        std::int32_t year;
        std::uint32_t month, length;
    };
    const Case cases[] = {
        {"March 2025: six leading blanks, five trailing", 2025, 3, 31},
        {"August 2025: five leading blanks", 2025, 8, 31},
        {"February 2026: no blanks", 2026, 2, 28},
        {"September 2025: one leading blank", 2025, 9, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_today(c.year, c.month, 1);
        // Pairs each day with the one a week later and stops while that day still exists. In March
        // 2025 the first pair is 1 and 8, which covers the leading blanks, and the last is 24 and
        // 31, which covers the trailing ones.
        for (std::uint32_t d = 1; d + 7 <= c.length; ++d) {
            SCOPED_TRACE(d);
            const ui::Bounds cell = day(d).bounds, below = day(d + 7).bounds;
            // The edges are compared exactly, so a blank that differs from a day cell by a
            // fraction of a pixel fails too.
            EXPECT_EQ(cell.left(), below.left());
            EXPECT_EQ(cell.size.width, below.size.width);
        }
    }
}

// Samples both ends of the month, today and its two neighbours, so a mark that is off by one day
// is caught on either side.
TEST_F(CalendarTabTest, OnlyTodaysCellIsMarked) {
    set_today(2025, 3, 12);
    for (std::uint32_t d : {1u, 11u, 12u, 13u, 31u}) {
        const ui::ElementInfo cell = day(d);
        const bool today_cell = d == 12;
        // Other days must have no background at all, not merely a different colour.
        EXPECT_EQ(cell.background.has_value(), today_cell) << d;
        if (today_cell) {
            EXPECT_TRUE(same_color(*cell.background, theme_color(4)));
        }
        // Every sampled cell has a border; today's differs in its colour.
        EXPECT_TRUE(same_color(cell.border_color, theme_color(today_cell ? 14 : 12))) << d;
    }
}

TEST_F(CalendarTabTest, CellsCountEventsAndDueTodosOfTheirDay) {
    set_store(
        {event("2025-03-05", "09:00", "standup"), event("2025-03-05", std::nullopt, "release"),
         event("next week", std::nullopt, "someday"), event("2025-04-05", std::nullopt, "other month"),
         event("2024-03-05", std::nullopt, "other year"), event("2025-03-06 evening", std::nullopt, "trailing")},
        {todo_due("finished", "2025-03-05", true), todo_due("undated", std::nullopt),
         todo_due("unreadable", "soon"), todo_due("next day", "2025-03-06")});
    EXPECT_EQ(day(5).text, "5◆ 2● 1");
    EXPECT_EQ(day(6).text, "6◆ 1● 1");
    // A count of zero leaves its line out, so a day with nothing on it shows just its number.
    EXPECT_EQ(day(7).text, "7");
}

// A cell with a number, an events line and a todos line holds all three inside its border, at the tab's
// width and in a window so narrow that the lines are cut; the cells of its week stay as tall as it is.
TEST_F(CalendarTabTest, ADayCellsLinesStayInsideTheCell) {
    std::vector<CalendarEvent> events;
    // Twelve events give a two-digit count, which makes the events line longer than a single digit
    // would.
    for (int i = 0; i < 12; ++i) events.push_back(event("2025-03-05", std::nullopt, "e" + std::to_string(i)));
    set_store(events, {todo_due("a", "2025-03-05"), todo_due("b", "2025-03-05")});
    for (const ui::Size size : {ui::Size{760, 720}, ui::Size{260, 720}}) {
        SCOPED_TRACE(size.width);
        window().resize(size);
        window().run_until_idle();
        const ui::Bounds cell = day(5).bounds;
        std::vector<ui::Bounds> lines;
        for (const char* line : {"cal-day-num", "cal-day-events", "cal-day-todos"})
            lines.push_back(window().element({ui::ElementId(line, 5)}).bounds);
        for (const ui::Bounds& b : lines) {
            EXPECT_GE(b.top(), cell.top());
            // The one pixel taken off is the bottom border, which a line of text must not cover.
            EXPECT_LE(b.bottom(), cell.bottom() - 1) << "a line on or below the bottom border";
            EXPECT_LE(b.right(), cell.right());
        }
        EXPECT_EQ(day(6).bounds.size.height, cell.size.height) << "the week's cells share the height";
    }
}

TEST_F(CalendarTabTest, ADayClickReplacesTheInputWithItsDateAndFocusesIt) {
    struct Case {
        std::int32_t year;
        std::uint32_t month, day;
        std::string input;
    };
    // The dates cover padding of one-digit months and days, a year other than the fixture's, and
    // the last day of a year. The expected input ends in a space, so typing can go on right after
    // the date.
    for (const Case& c : {Case{2025, 3, 7, "2025-03-07 "}, Case{2027, 1, 9, "2027-01-09 "}, Case{2026, 12, 31, "2026-12-31 "}}) {
        SCOPED_TRACE(c.input);
        // Today is the 15th, so the clicked cell is never today's and the date must come from the
        // cell, not the clock.
        set_today(c.year, c.month, 15);
        // Each value starts as the opposite of what is expected, so a click that leaves one of
        // them untouched fails. The half-typed text also tells replacing from appending.
        change([](shell::RootView& v) {
            v.set_input("half typed");
            v.input_focused = false;
            v.editor_focused = true;
        });
        window().click({ui::ElementId("cal-day", c.day)});
        EXPECT_EQ(view().input, c.input);
        EXPECT_TRUE(view().input_focused);
        EXPECT_FALSE(view().editor_focused);
        EXPECT_TRUE(store_of(view()).events.empty()) << "the click adds nothing";
    }
}

TEST_F(CalendarTabTest, ThisMonthsEventsAreListedByDateThenTime) {
    const std::string header = std::string(vantorel_core::i18n_lookup(view().language, "calendar.this_month"));
    // The store is not empty here: an event of another month must not bring up the header either.
    set_store({event("2025-04-01", std::nullopt, "next month")});
    EXPECT_TRUE(window().find_text(header).empty()) << "no header without events this month";

    // Stored out of order on purpose. The 3rd comes first (index 3), then the 20th with its
    // untimed event (2) ahead of 07:30 (4) and 08:00 (0). Index 1 is from March of another year
    // and is not listed.
    set_store({event("2025-03-20", "08:00", "late timed"), event("2024-03-02", std::nullopt, "last year"),
               event("2025-03-20", std::nullopt, "untimed"), event("2025-03-03 all day", std::nullopt, "trailing text"),
               event("2025-03-20", "07:30", "early timed")});
    EXPECT_EQ(window().find_text(header).size(), 1u);
    EXPECT_EQ(listed_order(5), (std::vector<std::size_t>{3, 2, 4, 0}));
}

TEST_F(CalendarTabTest, HeadingAndWeekdaysFollowTheLanguage) {
    struct Case {
        Language language;
        std::string heading, sunday, saturday;
    };
    // The month stays March 2025, so only the format varies: a month name in English, year before
    // month with suffixes in Korean and Japanese, and plain numbers in German.
    const std::vector<Case> cases = {
        {Language::English, "March 2025", "Sun", "Sat"},
        {Language::Korean, "2025년 3월", "일", "토"},
        {Language::Japanese, "2025年 3月", "日", "土"},
        {Language::German, "3/2025", "So", "Sa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        change([&](shell::RootView& v) { v.language = c.language; });
        auto& w = window();
        EXPECT_EQ(w.find_text(c.heading).size(), 1u);
        const ui::ElementInfo sunday = w.element_with_text(c.sunday);
        const ui::ElementInfo saturday = w.element_with_text(c.saturday);
        // The weekend colours belong to the weekday, not to the language: Sunday and Saturday keep
        // theirs in every case.
        EXPECT_TRUE(same_color(sunday.text_color, theme_color(16)));
        EXPECT_TRUE(same_color(saturday.text_color, theme_color(9)));
        // Sunday comes before Saturday in each of these languages, German included.
        EXPECT_LT(sunday.bounds.left(), saturday.bounds.left());
    }
}

TEST_F(CalendarTabTest, SummaryListsTodaysCommitsWithoutMergesAndSendsItsEvent) {
    // A repository with two commits of today on main and one merge of a side branch.
    const std::filesystem::path repo = host.root() / "repo";
    std::filesystem::create_directories(repo);
    // Ends with a space so that subcommands can be appended. Naming the default branch here makes
    // the later "checkout main" work whatever the machine's own git configuration says.
    const std::string git = git_in(repo) + "-c init.defaultBranch=main ";
    ASSERT_EQ(std::system((git + "init -q").c_str()), 0);
    ASSERT_EQ(std::system((git + "commit -q --allow-empty -m 'feat: first'").c_str()), 0);
    // Both branches get a commit after the split, and --no-ff asks for a real merge commit.
    // --no-edit keeps git from opening an editor, which would block the test.
    ASSERT_EQ(std::system((git + "checkout -q -b side && " + git + "commit -q --allow-empty -m 'fix: on side' && " +
                           git + "checkout -q main && " + git + "commit -q --allow-empty -m 'docs: second' && " + git +
                           "merge -q --no-ff --no-edit side")
                              .c_str()),
              0);
    const std::string summary = std::string(vantorel_core::i18n_lookup(view().language, "summary.today"));
    // Nothing is summarised until the button is clicked, so neither the stored text nor its
    // element exists yet.
    EXPECT_FALSE(view().day_summary.has_value());
    EXPECT_TRUE(window().find({ui::ElementId("day-summary")}).empty());

    struct Case {
        std::string name;
        std::optional<std::string> folder;
        std::vector<std::string> subjects;
    };
    // The merge's own subject is absent from the expected list, while the side branch's commit is
    // in it. A folder without a repository still yields a text, the one for an empty list.
    const std::vector<Case> cases = {
        {"repository", repo.string(), {"docs: second", "fix: on side", "feat: first"}},
        {"folder outside any repository", host.root().string(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        change([&](shell::RootView& v) {
            v.pane_roots = {c.folder};
            v.active_pane = 0;
        });
        // Counted before each click so that the check below proves exactly one new usage event per
        // click, also in the second round.
        const auto sent = recorder.events().size();
        window().click({ui::ElementId("day-summary-btn")});
        // Built with the production formatter from known subjects, so the test checks which
        // commits were found and not the wording.
        const std::string expected = vantorel_core::today_commit_summary(c.subjects, view().language).text;
        EXPECT_EQ(view().day_summary, expected);
        EXPECT_EQ(window().element({ui::ElementId("day-summary")}).text, expected);
        // Stops the test if no event arrived, before back() is called on the list.
        ASSERT_EQ(recorder.events().size(), sent + 1);
        EXPECT_EQ(recorder.events().back(), (UsageEvent{"workspace.summary.refresh", Json::object()}));
    }
    EXPECT_EQ(window().find_text(summary).size(), 1u);
}

TEST_F(CalendarTabTest, EventRowsShowDateAndTimeCycleTheLabelAndDelete) {
    set_store({event("2025-03-04", std::nullopt, "untimed"), event("2025-03-05", "14:00", "timed")});
    auto& w = window();
    EXPECT_EQ(w.find_text("2025-03-04").size(), 1u);
    EXPECT_EQ(w.find_text("2025-03-05 14:00").size(), 1u);

    // Starting from no label, six clicks step through 0 to 5 and the seventh returns to none.
    const std::vector<std::optional<std::uint8_t>> cycle = {0, 1, 2, 3, 4, 5, std::nullopt};
    for (std::size_t click = 0; click < cycle.size(); ++click) {
        w.click({ui::ElementId("ev-label", 1)});
        EXPECT_EQ(events()[1].label, cycle[click]) << "click " << click + 1;
    }
    // The clicks on row 1 must not have touched the other event.
    EXPECT_EQ(events()[0].label, std::nullopt);
    change([](shell::RootView& v) {
        std::lock_guard lock(v.workspace->mutex);
        // A value that clicking cannot produce, written straight into the store as a file might
        // hold it.
        v.workspace->store.events[0].label = 9;
    });
    w.click({ui::ElementId("ev-label", 0)});
    EXPECT_EQ(events()[0].label, std::nullopt) << "a stored label above 5 becomes none";

    w.click({ui::ElementId("cal-del", 0)});
    // Deleting index 0 moves the timed event into its place. The cell of the 4th then loses its
    // count and the 5th keeps its own.
    EXPECT_EQ(events(), (std::vector<CalendarEvent>{event("2025-03-05", "14:00", "timed")}));
    EXPECT_EQ(day(4).text, "4");
    EXPECT_EQ(day(5).text, "5◆ 1");
}

// The store is reloaded between the press and the release: the row's index now names another event, or none.
TEST_F(CalendarTabTest, ControlsOfAnEventThatChangedAfterTheFrameChangeNothing) {
    struct Case {
        std::string name;
        std::function<void(std::vector<CalendarEvent>&)> reload;
    };
    // The first two cases make index 0 name another event or none. The last two keep an event
    // there with the same date, so comparing index and date alone would miss the change; title and
    // time count as well.
    const std::vector<Case> cases = {
        {"first event removed", [](auto& e) { e.erase(e.begin()); }},
        {"all events removed", [](auto& e) { e.clear(); }},
        {"title changed", [](auto& e) { e[0].title = "renamed"; }},
        {"time added", [](auto& e) { e[0].time = "10:00"; }},
    };
    for (const char* control : {"ev-label", "cal-del"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(control) + ": " + c.name);
            set_store({event("2025-03-04", std::nullopt, "first"), event("2025-03-06", std::nullopt, "second")});
            auto& w = window();
            // The click is split into press and release so that the reload can fall between them.
            // The position is taken from the frame drawn before the reload.
            const ui::Point at = w.center_of({ui::ElementId(control, 0)});
            w.mouse_move(at);
            w.mouse_down(at);
            // No frame is run after this edit, so the release reaches the row as it was drawn from
            // the old store.
            edit_store(view(), [&](vantorel_core::WorkspaceStore& s) { c.reload(s.events); });
            // The store as reloaded is the reference, so the release must neither delete nor
            // relabel anything in it.
            const std::vector<CalendarEvent> reloaded = events();
            w.mouse_up(at);
            w.run_until_idle();
            EXPECT_EQ(events(), reloaded);
        }
    }
}

TEST_F(CalendarTabTest, PictureOfAMonthWithEventsTodayAndTheSummary) {
    ThemeGuard theme;
    set_store({event("2025-03-05", "09:00", "Standup", 1), event("2025-03-05", std::nullopt, "Release 1.2", 2),
               event("2025-03-21", "18:30", "Team dinner", 3)},
              {todo_due("Write notes", "2025-03-12")});
    // Set directly rather than through the button, so the picture does not depend on a repository
    // or its commits.
    change([](shell::RootView& v) { v.day_summary = "오늘 커밋 3개 — feat 2, fix 1"; });
    EXPECT_TRUE(testing_support::matches_reference_picture(
        window().pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / "calendar_tab.png",
        std::filesystem::path(VANTOREL_BINARY_DIR) / "calendar_tab.actual.png"));
}

}  // namespace
}  // namespace vantorel::testing
