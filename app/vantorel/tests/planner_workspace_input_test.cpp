// The workspace input in a whole window: a day cell fills the input, the typed title follows, and Enter
// turns the line into a planner item of the active tab through the window's key handling.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "planner_test_support.hpp"
#include "shell_key_host.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;
using vantorel_core::CalendarEvent;
using vantorel_core::WorkspaceTab;

// Types lines into the workspace input of a whole window and checks what Enter makes of them. Each
// test sets the planner tab and an empty store first, then types, presses keys, and compares a
// copy of the store with the expected items. The input text is checked too, since an added line
// empties it and a refused one stays. The later tests add date reading with its refusals, a day
// cell that fills in the date, and lines that look like commands.
TEST(WorkspaceInput, EnterAddsTheTypedLineToTheActiveTab) {
    struct Case {
        WorkspaceTab tab;
        std::string typed;
        std::function<bool(const vantorel_core::WorkspaceStore&)> added;
    };
    // A kanban line lands in the first column. The calendar case compares the full event list,
    // which also proves that date and time were split off the title.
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
        // A new window for each case, so no item, focus or input text is left from the one before.
        KeyHost host;
        // The lock is held only until this function returns. store_of takes the same mutex later,
        // so it must be free by then.
        host.set([&](shell::RootView& v) {
            v.show_workbench = false;
            v.workspace_tabs = {WorkspaceTab::Todo, WorkspaceTab::Kanban, WorkspaceTab::Calendar};
            v.workspace_tab = c.tab;
            v.input_focused = true;
            std::lock_guard lock(v.workspace->mutex);
            v.workspace->store = vantorel_core::WorkspaceStore{};
        });
        host.window->type_text(c.typed);
        // Has to come before Enter, which empties the input.
        EXPECT_EQ(host.view().input, c.typed);
        host.press("enter");
        EXPECT_TRUE(c.added(store_of(host.view())));
        EXPECT_EQ(host.view().input, "") << "the input is emptied";
    }
}

// Dates and times typed in the window are read, not matched: a real day and a time in range are stored in
// one form, a date with a time is split; any other line adds nothing, stays in the input, and the planner
// says which field is wrong until the line is changed.
TEST(WorkspaceInput, TypedDatesAreStoredInOneFormOrRefusedNamingTheField) {
    // Both lists are compared in full for each case, so a line that also landed in the other tab's
    // list would fail.
    struct Case {
        WorkspaceTab tab;
        std::string typed;
        std::vector<CalendarEvent> events;
        std::vector<vantorel_core::TodoItem> todos;
        std::string notice;  // the refusal's text key; empty when the line is added
    };
    auto todo = [](std::string text, std::optional<std::string> due) {
        return vantorel_core::TodoItem{std::move(text), false, std::move(due), std::nullopt, 0};
    };
    const std::vector<Case> cases = {
        {WorkspaceTab::Calendar, "2026-12-23T10:00 standup", {{"2026-12-23", "10:00", "standup", std::nullopt}}, {}, ""},
        {WorkspaceTab::Calendar, "2026-12-23 10:00 standup", {{"2026-12-23", "10:00", "standup", std::nullopt}}, {}, ""},
        {WorkspaceTab::Calendar, "2026-1-5 9:05 early", {{"2026-01-05", "09:05", "early", std::nullopt}}, {}, ""},
        {WorkspaceTab::Calendar, "2026-12-20 (anything at all)",
         {{"2026-12-20", std::nullopt, "(anything at all)", std::nullopt}}, {}, ""},
        {WorkspaceTab::Calendar, "2026-02-30 dentist appointment", {}, {}, "planner.refused.date"},
        {WorkspaceTab::Calendar, "+2026-12-20 x", {}, {}, "planner.refused.date"},
        {WorkspaceTab::Calendar, "0-01-01 x", {}, {}, "planner.refused.date"},
        {WorkspaceTab::Calendar, "standup tomorrow", {}, {}, "planner.refused.date"},
        {WorkspaceTab::Calendar, "2026-12-20T25:99 junk", {}, {}, "planner.refused.time"},
        {WorkspaceTab::Calendar, "2026-12-20 24:00 late", {}, {}, "planner.refused.time"},
        {WorkspaceTab::Calendar, "2026-12-20 10:00", {}, {}, "planner.refused.title"},
        {WorkspaceTab::Todo, "file taxes @2026-1-5", {}, {todo("file taxes", "2026-01-05")}, ""},
        {WorkspaceTab::Todo, "mail bob@example.com", {}, {todo("mail bob@example.com", std::nullopt)}, ""},
        {WorkspaceTab::Todo, "dentist @2026-02-30", {}, {}, "planner.refused.due"},
        {WorkspaceTab::Todo, "standup @2026-12-23T10:00", {}, {}, "planner.refused.due"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        KeyHost host;
        host.set([&](shell::RootView& v) {
            v.show_workbench = false;
            v.workspace_tabs = {WorkspaceTab::Todo, WorkspaceTab::Calendar};
            v.workspace_tab = c.tab;
            v.input_focused = true;
            std::lock_guard lock(v.workspace->mutex);
            v.workspace->store = vantorel_core::WorkspaceStore{};
        });
        host.window->type_text(c.typed);
        host.press("enter");
        // One copy serves both comparisons, so they look at the same state of the store.
        const vantorel_core::WorkspaceStore store = store_of(host.view());
        EXPECT_EQ(store.events, c.events);
        EXPECT_EQ(store.todos, c.todos);
        // An empty notice marks a line that is added. The continue skips the refusal checks below,
        // which need a real text key.
        if (c.notice.empty()) {
            EXPECT_EQ(host.view().input, "") << "an added line empties the input";
            EXPECT_FALSE(host.has("ws-input-refused"));
            continue;
        }
        EXPECT_EQ(host.view().input, c.typed) << "a refused line stays in the input";
        // Stops the test if the notice is not shown, since the next line reads that element's
        // text.
        ASSERT_TRUE(host.has("ws-input-refused"));
        // The expected text is looked up in the window's own language, so the check does not
        // depend on which one is set.
        EXPECT_EQ(host.element("ws-input-refused").text, vantorel_core::i18n_lookup(host.view().language, c.notice));
        // Changed, the line is no longer the refused one.
        host.press("backspace");
        EXPECT_FALSE(host.has("ws-input-refused"));
    }
}

TEST(WorkspaceInput, ADayCellThenATitleThenEnterAddsThatDaysEvent) {
    KeyHost host;
    // Fixes the clock at 15 December 2026, so the calendar opens on that month and cell 17 stands
    // for 2026-12-17 on whatever day the test runs. The clock is replaced before install() is
    // called and before the view is set up.
    host.base.services().local_time = [] { return handlers::LocalTime{2026, 12, 15, 10, 0}; };
    host.base.install();
    host.set([](shell::RootView& v) {
        v.show_workbench = false;
        v.workspace_tabs = {WorkspaceTab::Calendar};
        v.workspace_tab = WorkspaceTab::Calendar;
        // The input starts without focus, so the typed title can only arrive if clicking the day
        // cell moves the focus there.
        v.input_focused = false;
        std::lock_guard lock(v.workspace->mutex);
        v.workspace->store = vantorel_core::WorkspaceStore{};
    });
    host.window->click({ui::ElementId("cal-day", 17)});
    // Only the title is typed, with no date or leading space: the click must already have put the
    // date and its separator into the input.
    host.window->type_text("Team party");
    host.press("enter");
    EXPECT_EQ(store_of(host.view()).events,
              (std::vector<CalendarEvent>{{"2026-12-17", std::nullopt, "Team party", std::nullopt}}));
    // The cell is now drawn with a mark and the number of events on that day, here one.
    EXPECT_EQ(host.window->element({ui::ElementId("cal-day", 17)}).text, "17◆ 1");
}

// A planner line is the planner's: a leading "/" or "@" is text of the item, whatever agent the pane runs.
// No slash command runs (the conversation keeps its messages, the side panel its tab) and no popover takes
// Tab or Enter; the line becomes an item of the tab, or stays refused by its own rules.
TEST(WorkspaceInput, ASlashWordIsAPlannerItemNotACommand) {
    // The keys are pressed in order after the text is typed. left_in_input is empty for an added
    // line and the typed line itself for a refused one.
    struct Case {
        WorkspaceTab tab;
        shell::PaneAgent agent;
        std::string typed;
        std::vector<std::string> keys;
        std::function<bool(const vantorel_core::WorkspaceStore&)> added;
        std::string left_in_input;
    };
    // The returned check captures the text by value, because the parameter is gone once this call
    // ends.
    auto todo_named = [](std::string text) {
        return [text](const vantorel_core::WorkspaceStore& s) { return s.todos.size() == 1 && s.todos[0].text == text; };
    };
    auto card_named = [](std::string text) {
        return [text](const vantorel_core::WorkspaceStore& s) {
            return s.kanban.columns[0].cards.size() == 1 && s.kanban.columns[0].cards[0].title == text;
        };
    };
    auto nothing = [](const vantorel_core::WorkspaceStore& s) {
        return s.todos.empty() && s.events.empty() && s.kanban.columns[0].cards.empty();
    };
    const std::vector<Case> cases = {
        {WorkspaceTab::Todo, shell::PaneAgent::Builtin, "/clear", {"enter"}, todo_named("/clear"), ""},
        {WorkspaceTab::Todo, shell::PaneAgent::Builtin, "/review", {"enter"}, todo_named("/review"), ""},
        {WorkspaceTab::Todo, shell::PaneAgent::Builtin, "/cl", {"down", "tab", "enter"}, todo_named("/cl"), ""},
        {WorkspaceTab::Todo, shell::PaneAgent::Claude, "/clear", {"tab", "enter"}, todo_named("/clear"), ""},
        {WorkspaceTab::Kanban, shell::PaneAgent::Builtin, "/clear", {"enter"}, card_named("/clear"), ""},
        {WorkspaceTab::Kanban, shell::PaneAgent::Claude, "/review", {"enter"}, card_named("/review"), ""},
        {WorkspaceTab::Todo, shell::PaneAgent::Builtin, "ask @main", {"enter"}, todo_named("ask @main"), ""},
        // A calendar line needs its date: "/review" is refused as one, and nothing else happens.
        {WorkspaceTab::Calendar, shell::PaneAgent::Builtin, "/review", {"enter"}, nothing, "/review"},
        {WorkspaceTab::Calendar, shell::PaneAgent::Claude, "/clear", {"tab", "enter"}, nothing, "/clear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " in tab " + std::to_string(static_cast<int>(c.tab)) + " agent " +
                     std::to_string(static_cast<int>(c.agent)));
        KeyHost host;
        // The lists kept per pane may be shorter than the active pane's index, so they are grown
        // to at least active_pane + 1 before being written to. The commands "clear" and "review"
        // are offered on purpose, so that the typed words match real ones, and two messages are
        // stored so that a cleared conversation would show.
        host.set([&](shell::RootView& v) {
            v.show_workbench = false;
            v.workspace_tabs = {WorkspaceTab::Todo, WorkspaceTab::Kanban, WorkspaceTab::Calendar};
            v.workspace_tab = c.tab;
            v.input_focused = true;
            v.messages = {{vantorel_core::ChatRole::User, "keep me"}, {vantorel_core::ChatRole::Assistant, "kept"}};
            v.side_panel_open = false;
            v.side_panel_tab = 0;
            v.pane_agent.assign(std::max<std::size_t>(v.pane_agent.size(), v.active_pane + 1), shell::PaneAgent::Builtin);
            v.pane_agent[v.active_pane] = c.agent;
            v.pane_slash_commands.resize(std::max<std::size_t>(v.pane_slash_commands.size(), v.active_pane + 1));
            v.pane_slash_commands[v.active_pane] = {"clear", "review", "compact"};
            std::lock_guard lock(v.workspace->mutex);
            v.workspace->store = vantorel_core::WorkspaceStore{};
        });
        host.window->type_text(c.typed);
        // Tab, where a case has it, comes before Enter, while the line is still in the input.
        for (const std::string& key : c.keys) host.press(key);
        EXPECT_TRUE(c.added(store_of(host.view())));
        EXPECT_EQ(host.view().input, c.left_in_input);
        EXPECT_EQ(host.view().messages.size(), 2u) << "the conversation is not cleared";
        EXPECT_FALSE(host.view().side_panel_open) << "no command opened the side panel";
        // The setup closed the side panel and set its tab to 0, so a command that opened the panel
        // or switched its tab would show in these two checks.
        EXPECT_EQ(host.view().side_panel_tab, 0);
        EXPECT_FALSE(host.view().show_workbench) << "the planner stays shown";
    }
}

}  // namespace
}  // namespace vantorel::testing
