// The workspace input in a whole window: a day cell fills the input, the typed title follows, and Enter
// turns the line into a planner item of the active tab through the window's key handling.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "planner_test_support.hpp"
#include "shell_key_host.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;
using vantorel_core::CalendarEvent;
using vantorel_core::WorkspaceTab;

TEST(WorkspaceInput, EnterAddsTheTypedLineToTheActiveTab) {
    struct Case {
        WorkspaceTab tab;
        std::string typed;
        std::function<bool(const vantorel_core::WorkspaceStore&)> added;
    };
    const std::vector<Case> cases = {
        {WorkspaceTab::Todo, "water the plants",
         [](const auto& s) { return s.todos.size() == 1 && s.todos[0].text == "water the plants"; }},
        {WorkspaceTab::Kanban, "ship it",
         [](const auto& s) { return s.kanban.columns[0].cards.size() == 1 && s.kanban.columns[0].cards[0].title == "ship it"; }},
        {WorkspaceTab::Calendar, "2026-12-17 18:30 Team party",
         [](const auto& s) {
             return s.events == std::vector<CalendarEvent>{{"2026-12-17", "18:30", "Team party", std::nullopt}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        KeyHost host;
        host.set([&](shell::RootView& v) {
            v.show_workbench = false;
            v.workspace_tabs = {WorkspaceTab::Todo, WorkspaceTab::Kanban, WorkspaceTab::Calendar};
            v.workspace_tab = c.tab;
            v.input_focused = true;
            std::lock_guard lock(v.workspace->mutex);
            v.workspace->store = vantorel_core::WorkspaceStore{};
        });
        host.window->type_text(c.typed);
        EXPECT_EQ(host.view().input, c.typed);
        host.press("enter");
        EXPECT_TRUE(c.added(store_of(host.view())));
        EXPECT_EQ(host.view().input, "") << "the input is emptied";
    }
}

TEST(WorkspaceInput, ADayCellThenATitleThenEnterAddsThatDaysEvent) {
    KeyHost host;
    host.base.services().local_time = [] { return handlers::LocalTime{2026, 12, 15, 10, 0}; };
    host.base.install();
    host.set([](shell::RootView& v) {
        v.show_workbench = false;
        v.workspace_tabs = {WorkspaceTab::Calendar};
        v.workspace_tab = WorkspaceTab::Calendar;
        v.input_focused = false;
        std::lock_guard lock(v.workspace->mutex);
        v.workspace->store = vantorel_core::WorkspaceStore{};
    });
    host.window->click({ui::ElementId("cal-day", 17)});
    host.window->type_text("Team party");
    host.press("enter");
    EXPECT_EQ(store_of(host.view()).events,
              (std::vector<CalendarEvent>{{"2026-12-17", std::nullopt, "Team party", std::nullopt}}));
    EXPECT_EQ(host.window->element({ui::ElementId("cal-day", 17)}).text, "17◆ 1");
}

}  // namespace
}  // namespace vantorel::testing
