// Enter in the workspace input: what each tab makes of the input line, the usage events sent and whether the
// input is emptied.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "root_view_host.hpp"
#include "usage_event_recorder.hpp"

namespace vantorel::testing {
namespace {

using vantorel_core::CalendarEvent;
using vantorel_core::Json;
using vantorel_core::KanbanCard;
using vantorel_core::TodoItem;
using vantorel_core::WorkspaceStore;
using vantorel_core::WorkspaceTab;

// Runs a table of input lines through add_workspace_item and checks what is stored, which usage
// events are sent and what is left in the input. A case starts from a default store, put in place
// under the workspace mutex, and then gets its tab and its input line before the call, all within
// one view update. The store is copied out under the same mutex and compared as a whole, so an
// item landing on the wrong tab fails too. A separate test makes two calls in a row to follow the
// card ids, which come from a counter kept in the board.
struct Case {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    std::string name;
    WorkspaceTab tab;
    std::string input;
    std::vector<TodoItem> todos;              // expected afterwards
    std::vector<KanbanCard> first_column;     // expected afterwards (kanban cases)
    std::vector<CalendarEvent> events;        // expected afterwards
    std::vector<UsageEvent> sent;
    // The cases are positional aggregates, so a case that sets the flag after this one must spell
    // this one out as well, as kanban_no_columns does with true, true.
    bool cleared = true;
    bool board_without_columns = false;
};
// Printed by its case's name in test names and failure messages, not as the struct's bytes.
[[maybe_unused]] void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class AddWorkspaceItemTest : public ::testing::TestWithParam<Case> {
  protected:
    // GoogleTest builds a new fixture for each case, so the host and the recorder are not carried
    // over from the case before.
    RootViewHost host;
    UsageEventRecorder recorder;
};

TEST_P(AddWorkspaceItemTest, AddsTheTabsItemAndSendsItsEvent) {
    const Case& c = GetParam();
    auto view = host.open_first();
    view.update([&](shell::RootView& v, auto&) {
        {
            // The lock covers only the preparation and ends with this block, so the test does not
            // hold the mutex while add_workspace_item runs.
            std::lock_guard lock(v.workspace->mutex);
            v.workspace->store = WorkspaceStore{};
            // Must follow the reset above, since a default store brings its own columns back.
            if (c.board_without_columns) v.workspace->store.kanban.columns.clear();
        }
        v.workspace_tab = c.tab;
        v.set_input(c.input);
        v.add_workspace_item();
    });
    const shell::RootView& v = view.read();
    WorkspaceStore store;
    {
        std::lock_guard lock(v.workspace->mutex);
        store = v.workspace->store;
    }
    EXPECT_EQ(store.todos, c.todos) << c.name;
    // A board without columns has no element 0 or 1 to index, so it is checked in a branch of its
    // own.
    if (!c.board_without_columns) {
        EXPECT_EQ(store.kanban.columns[0].cards, c.first_column) << c.name;
        EXPECT_TRUE(store.kanban.columns[1].cards.empty()) << c.name;
        EXPECT_EQ(store.kanban.next_id, 1 + c.first_column.size()) << c.name;
    } else {
        EXPECT_TRUE(store.kanban.columns.empty()) << c.name;
        // No column takes the card, so no id is used up, although this case still expects the
        // event and an emptied input.
        EXPECT_EQ(store.kanban.next_id, 1u) << c.name;
    }
    EXPECT_EQ(store.events, c.events) << c.name;
    EXPECT_EQ(recorder.events(), c.sent) << c.name;
    EXPECT_EQ(v.input.empty(), c.cleared) << c.name;
    if (!c.cleared) {
        EXPECT_EQ(v.input, c.input) << c.name;
    }
}

const UsageEvent todo_added(bool has_due) { return {"workspace.todo.add", Json{{"has_due", has_due}}}; }
const UsageEvent event_added(bool has_time) { return {"workspace.calendar.event_add", Json{{"has_time", has_time}}}; }
// An empty object, not a default Json: that would be null, and the two compare unequal.
const UsageEvent card_added{"workspace.kanban.add", Json::object()};

// An "@" splits off a due date only when a date follows it; otherwise the whole line is the title.
// In "2025-03-07 7:3 standup" the time is padded to "07:03" and the rest becomes the title. A
// calendar line needs both a date and a title, so a date alone or a date with only a time is
// refused. The dashboard stores nothing and sends nothing, yet empties the input.
INSTANTIATE_TEST_SUITE_P(
    Tabs, AddWorkspaceItemTest,
    ::testing::Values(
        Case{"todo_with_due", WorkspaceTab::Todo, "  write report @ 2025-03-07 ",
             {{"write report", false, "2025-03-07", std::nullopt, 0}}, {}, {}, {todo_added(true)}},
        Case{"todo_at_without_date", WorkspaceTab::Todo, "mail bob@example.org",
             {{"mail bob@example.org", false, std::nullopt, std::nullopt, 0}}, {}, {}, {todo_added(false)}},
        // A line the planner cannot take is refused with the reason and stays in the input.
        Case{"todo_only_due", WorkspaceTab::Todo, "@2025-03-07", {}, {}, {}, {}, false},
        Case{"todo_blank", WorkspaceTab::Todo, "   \t ", {}, {}, {}, {}, false},
        Case{"kanban_first_column", WorkspaceTab::Kanban, " ship it ", {}, {{1, "ship it", std::nullopt}}, {},
             {card_added}},
        Case{"kanban_no_columns", WorkspaceTab::Kanban, "ship it", {}, {}, {}, {card_added}, true, true},
        Case{"calendar_with_short_time", WorkspaceTab::Calendar, "2025-03-07 7:3 standup", {}, {},
             {{"2025-03-07", "07:03", "standup", std::nullopt}}, {event_added(true)}},
        Case{"calendar_without_time", WorkspaceTab::Calendar, "2025-03-07 lunch with Ana", {}, {},
             {{"2025-03-07", std::nullopt, "lunch with Ana", std::nullopt}}, {event_added(false)}},
        // An hour past 23 is no time: the line is refused, not stored with the word in its title.
        Case{"calendar_hour_out_of_range", WorkspaceTab::Calendar, "2025-01-05 25:00 Party", {}, {}, {}, {}, false},
        Case{"calendar_date_and_time_only", WorkspaceTab::Calendar, "2025-03-07 09:30", {}, {}, {}, {}, false},
        Case{"calendar_bare_date", WorkspaceTab::Calendar, "2025-03-07", {}, {}, {}, {}, false},
        Case{"calendar_no_date", WorkspaceTab::Calendar, "tomorrow lunch", {}, {}, {}, {}, false},
        Case{"calendar_blank", WorkspaceTab::Calendar, "  ", {}, {}, {}, {}, false},
        Case{"dashboard", WorkspaceTab::Dashboard, "anything", {}, {}, {}, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// New ids come from next_id, not from the number of cards in the column: the first column is empty
// here, yet its cards get 8 and 9 and the counter ends at 10.
TEST(AddWorkspaceItem, KanbanCardsTakeConsecutiveIdsInTheFirstColumn) {
    RootViewHost host;
    auto view = host.open_first();
    view.update([&](shell::RootView& v, auto&) {
        {
            std::lock_guard lock(v.workspace->mutex);
            v.workspace->store = WorkspaceStore{};
            // The card sits in the third column with id 7, below the next_id of 8 set with it, so
            // the new ids cannot collide with it.
            v.workspace->store.kanban.columns[2].cards.push_back({7, "done earlier", std::nullopt});
            v.workspace->store.kanban.next_id = 8;
        }
        v.workspace_tab = WorkspaceTab::Kanban;
        for (const char* title : {"one", "two"}) {
            // The input has to be set again for each card, because an accepted line empties it.
            v.set_input(title);
            v.add_workspace_item();
        }
    });
    // Held to the end of the test, since board is a reference into the shared store and not a
    // copy.
    std::lock_guard lock(view.read().workspace->mutex);
    const auto& board = view.read().workspace->store.kanban;
    EXPECT_EQ(board.columns[0].cards,
              (std::vector<KanbanCard>{{8, "one", std::nullopt}, {9, "two", std::nullopt}}));
    EXPECT_EQ(board.next_id, 10u);
}

}  // namespace
}  // namespace vantorel::testing
