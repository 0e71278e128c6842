// The todo tab: display order, hidden done todos, the header's buttons, the row's controls and overdue
// dates, and controls whose todo changed between the frame and the click.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "planner/todo_tab.hpp"
#include "planner_test_support.hpp"
#include "root_view_element_host.hpp"
#include "style/theme_color.hpp"

namespace vantorel::testing {
namespace {

using frame::theme_color;
using vantorel_core::Date;
using vantorel_core::TodoItem;

TodoItem todo(std::string text, std::uint8_t priority = 0, bool done = false) {
    return {std::move(text), done, std::nullopt, std::nullopt, priority};
}

std::vector<std::string> texts_in_order(const std::vector<TodoItem>& todos, bool hide_done) {
    std::vector<std::string> out;
    for (std::size_t i : planner::todo_display_order(todos, hide_done)) out.push_back(todos[i].text);
    return out;
}

TEST(TodoDisplayOrder, OpenFirstThenByPriorityThenStoredOrder) {
    struct Case {
        const char* name;
        std::vector<TodoItem> todos;
        bool hide_done;
        std::vector<std::string> order;
    };
    // Priority 0 means none and sorts behind the numbered ones, and done outweighs priority. The
    // last case tells 7 apart from 7 % 4 = 3: reduced to 3, "seven" would tie with "p3" and come
    // first by stored order.
    const std::vector<Case> cases = {
        {"priorities 0, 3, 1", {todo("none"), todo("p3", 3), todo("p1", 1)}, false, {"p1", "p3", "none"}},
        {"done P1 after an open todo without priority", {todo("done p1", 1, true), todo("open")}, false,
         {"open", "done p1"}},
        {"ties keep the stored order", {todo("a", 2), todo("b"), todo("c", 2), todo("d")}, false, {"a", "c", "b", "d"}},
        {"done todos hidden", {todo("x", 0, true), todo("y"), todo("z", 1, true)}, true, {"y"}},
        {"stored priority 7 sorts as 7", {todo("seven", 7), todo("none"), todo("p3", 3)}, false,
         {"p3", "seven", "none"}},
    };
    for (const Case& c : cases) EXPECT_EQ(texts_in_order(c.todos, c.hide_done), c.order) << c.name;
}

TEST(TodoOverdue, OnlyOpenTodosDueBeforeToday) {
    const Date today{2025, 3, 7};
    struct Case {
        const char* due;
        bool done;
        bool overdue;
    };
    // The dates are picked so that comparing only part of them fails: 2024-12-31 has a later month
    // and day than today but an earlier year, 2025-02-28 a later day but an earlier month, and
    // 2026-01-01 the reverse. Text that is no date is not overdue.
    const std::vector<Case> cases = {
        {"2025-03-06", false, true}, {"2024-12-31", false, true}, {"2025-02-28", false, true},
        {"2025-03-07", false, false}, {"2025-03-08", false, false}, {"2026-01-01", false, false},
        {"someday", false, false},   {"2025-03-06", true, false},
    };
    for (const Case& c : cases) {
        TodoItem t = todo("t", 0, c.done);
        t.due = c.due;
        EXPECT_EQ(planner::is_overdue(t, today), c.overdue) << c.due << (c.done ? " done" : "");
    }
    // The helper leaves the due date unset, so this covers a missing date rather than an
    // unreadable one.
    EXPECT_FALSE(planner::is_overdue(todo("no due"), today));
}

class TodoTabTest : public ::testing::Test {
  protected:
    RootViewElementHost host{[](shell::RootView& view, ui::Window&, ui::Context<shell::RootView>& cx) {
                                 return planner::render_todo_tab(view, cx);
                             },
                             {700, 500}};

    // Replaces the whole list under the workspace lock. Tests look for rows straight afterwards,
    // so they count on host.change to bring the new list on screen, which a bare edit_store does
    // not do.
    void set_todos(std::vector<TodoItem> todos) {
        host.change([&](shell::RootView& view) {
            edit_store(view, [&](vantorel_core::WorkspaceStore& s) { s.todos = std::move(todos); });
        });
    }
    // Returns a copy taken under the lock, so callers may inspect it without holding the lock. It
    // is a snapshot: call it again after each click.
    std::vector<TodoItem> todos() { return store_of(host.view()).todos; }
};

TEST_F(TodoTabTest, HeaderCountsAndButtonsFollowTheDoneTodos) {
    auto& w = host.window();
    EXPECT_EQ(w.find_text("Progress 0/0").size(), 1u);
    EXPECT_TRUE(w.find({"todo-clear-done"}).empty());
    EXPECT_EQ(w.element({"todo-hide-done"}).text, "Hide done");

    set_todos({todo("a", 0, true), todo("b", 0, true), todo("c", 0, true)});
    w.click({"todo-hide-done"});
    EXPECT_TRUE(host.view().hide_done_todos);
    EXPECT_EQ(w.find_text("Progress 3/3").size(), 1u);
    EXPECT_EQ(w.element({"todo-clear-done"}).text, "Delete 3 done");
    EXPECT_EQ(w.element({"todo-hide-done"}).text, "Show done");
    EXPECT_TRUE(w.find({ui::ElementId("todo-check", 0)}).empty());

    // The same button switches back. Finding number 2 again shows that the third row has returned.
    w.click({"todo-hide-done"});
    EXPECT_EQ(w.find({ui::ElementId("todo-check", 2)}).size(), 1u);
}

TEST_F(TodoTabTest, ClearingDoneTodosKeepsTheOpenOnesInOrder) {
    set_todos({todo("a"), todo("b", 0, true), todo("c"), todo("d", 0, true)});
    host.window().click({"todo-clear-done"});
    EXPECT_EQ(texts_in_order(todos(), false), (std::vector<std::string>{"a", "c"}));
}

TEST_F(TodoTabTest, PriorityCyclesModuloFour) {
    struct Case {
        std::uint8_t stored;
        std::vector<std::pair<std::uint8_t, std::string>> clicks;  // priority and marker after each click
    };
    // A click stores (priority + 1) % 4: 3 goes to 0, 4 to 5 % 4 = 1, and 7 to 8 % 4 = 0. One
    // click therefore brings a stored value above 3 back into range.
    const std::vector<Case> cases = {
        {0, {{1, "P1"}, {2, "P2"}, {3, "P3"}, {0, "·"}}},
        {4, {{1, "P1"}}},
        {7, {{0, "·"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        set_todos({todo("t", c.stored)});
        for (const auto& [priority, marker] : c.clicks) {
            host.window().click({ui::ElementId("todo-pri", 0)});
            EXPECT_EQ(todos()[0].priority, priority);
            EXPECT_EQ(host.window().element({ui::ElementId("todo-pri", 0)}).text, marker);
        }
    }
}

TEST_F(TodoTabTest, PriorityMarkersTakeTheirColours) {
    set_todos({todo("p1", 1), todo("p2", 2), todo("p3", 3), todo("seven", 7)});
    auto& w = host.window();
    const std::vector<ui::Color> colours = {theme_color(16), ui::rgb(0xF5A623), ui::rgb(0x3E63DD), theme_color(9)};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        EXPECT_TRUE(same_color(w.element({ui::ElementId("todo-pri", i)}).text_color, colours[i])) << i;
    }
}

TEST_F(TodoTabTest, LabelCyclesThroughTheSixLabelsAndBack) {
    TodoItem stored_six = todo("six");
    // The six labels are stored as 0 to 5, so 6 is one past the last. A click on it must clear the
    // label, not count on to 7.
    stored_six.label = 6;
    set_todos({todo("t"), stored_six});
    auto& w = host.window();
    // Seven clicks make the full round: from no label through 0 to 5, then back to none.
    const std::vector<std::optional<std::uint8_t>> expected = {0, 1, 2, 3, 4, 5, std::nullopt};
    for (std::size_t click = 0; click < expected.size(); ++click) {
        w.click({ui::ElementId("todo-label", 0)});
        EXPECT_EQ(todos()[0].label, expected[click]) << "click " << click + 1;
    }
    w.click({ui::ElementId("todo-label", 1)});
    EXPECT_EQ(todos()[1].label, std::nullopt);
}

TEST_F(TodoTabTest, DueDatesShowInTheErrorColourWhenOverdue) {
    // The tab is drawn against the current day, so the case due today needs the real local date;
    // the other two dates lie far enough away to be fixed.
    const Date today = handlers::today_local();
    char today_text[16];
    std::snprintf(today_text, sizeof today_text, "%04d-%02u-%02u", static_cast<int>(today.year), today.month,
                  today.day);
    struct Case {
        std::string due;
        std::size_t colour;
    };
    // Index 16 is the colour expected for an overdue date and 9 the one for any other, including a
    // due text that is no date.
    const std::vector<Case> cases = {{"2000-01-01", 16}, {today_text, 9}, {"2999-01-01", 9}, {"someday", 9}};
    for (const Case& c : cases) {
        TodoItem t = todo("t");
        t.due = c.due;
        set_todos({t});
        const ui::ElementInfo due = host.window().element_with_text("📅 " + c.due);
        EXPECT_TRUE(same_color(due.text_color, theme_color(c.colour))) << c.due;
    }
    // Ticked off, an old date is no longer overdue and the text turns faint.
    TodoItem t = todo("t");
    t.due = "2000-01-01";
    set_todos({t});
    host.window().click({ui::ElementId("todo-check", 0)});
    EXPECT_TRUE(todos()[0].done);
    EXPECT_TRUE(same_color(host.window().element_with_text("📅 2000-01-01").text_color, theme_color(9)));
    EXPECT_TRUE(same_color(host.window().element_with_text("t").text_color, theme_color(9)));
    EXPECT_EQ(host.window().element({ui::ElementId("todo-check", 0)}).text, "✓");
}

TEST_F(TodoTabTest, DeletingTheFirstRenumbersTheRows) {
    set_todos({todo("a"), todo("b"), todo("c")});
    host.window().click({ui::ElementId("todo-del", 0)});
    EXPECT_EQ(texts_in_order(todos(), false), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(host.window().element({ui::ElementId("todo-del", 0)}).id_path.back(), ui::ElementId("todo-del", 0));
    EXPECT_TRUE(host.window().find({ui::ElementId("todo-del", 2)}).empty());
    EXPECT_EQ(host.window().find_text("b").size(), 1u);
}

// The store is reloaded after the frame was drawn: row 0 now holds another todo, and no control of the old
// row may change it.
TEST_F(TodoTabTest, ControlsOfATodoRemovedAfterTheFrameChangeNothing) {
    for (const char* control : {"todo-check", "todo-label", "todo-pri", "todo-del"}) {
        SCOPED_TRACE(control);
        // Set again for each control, because the round before removed "a" from the store.
        set_todos({todo("a"), todo("b")});
        auto& w = host.window();
        // The point is taken while "a" is still row 0; press and release both use it, so they land
        // on the same control.
        const ui::Point at = w.center_of({ui::ElementId(control, 0)});
        w.mouse_move(at);
        w.mouse_down(at);
        // Runs between press and release and draws no frame, so the release meets a row drawn for
        // "a" while index 0 of the store is already "b".
        edit_store(host.view(), [](vantorel_core::WorkspaceStore& s) { s.todos.erase(s.todos.begin()); });
        w.mouse_up(at);
        w.run_until_idle();
        // Comparing the whole list catches each possible slip: a tick, a label, a priority or a
        // deletion that hit "b".
        EXPECT_EQ(todos(), (std::vector<TodoItem>{todo("b")}));
    }
}

}  // namespace
}  // namespace vantorel::testing
