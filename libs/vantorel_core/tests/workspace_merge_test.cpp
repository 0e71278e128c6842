/*
 * Tests a three-way merge of workspace stores: the base both sides began with, one window's edited
 * copy, and the file as other writers left it. A table row applies its two edits to separate
 * copies of the base, merges them, and compares a one-line dump and the logged messages. The
 * second test follows a writer who keeps editing the copy it handed over, although the merge gave
 * its new card another number. Comparison goes through dump, so fields it leaves out, such as
 * event dates, are not checked.
 */
#include "vantorel_core/planner/workspace_merge.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "vantorel_core/log/log.hpp"

namespace vantorel_core {
namespace {

// The messages logged while it lives.
class MergeLog final : public log::Logger {
public:
    // previous_ is read before the body installs this object, so the destructor can put the
    // earlier logger back.
    MergeLog() : previous_(log::installed()) { log::install(this); }
    ~MergeLog() override { log::install(previous_); }
    bool enabled(log::Level, std::string_view) const override { return true; }
    // The text is copied because a view need not outlive the call. Level and the other string are
    // dropped, so rows compare wording and order alone.
    void write(log::Level, std::string_view, std::string_view message) override { messages.emplace_back(message); }
    std::vector<std::string> messages;

private:
    log::Logger* previous_;
};

// The store as one line: each column's cards ("id title", "!label"), next_id, todos ("+" done) and events.
std::string dump(const WorkspaceStore& store) {
    std::string out;
    for (const KanbanColumn& column : store.kanban.columns) {
        out += "[";
        for (std::size_t i = 0; i < column.cards.size(); ++i) {
            const KanbanCard& card = column.cards[i];
            if (i > 0) out += ", ";
            out += std::to_string(card.id) + " " + card.title;
            // A label of 0 prints as "!0", which tells it apart from no label.
            if (card.label) out += "!" + std::to_string(*card.label);
        }
        out += "] ";
    }
    out += "next " + std::to_string(store.kanban.next_id) + "; todos";
    for (const TodoItem& todo : store.todos) out += " " + std::string(todo.done ? "+" : "") + todo.text;
    out += "; events";
    for (const CalendarEvent& event : store.events) {
        out += " " + event.title;
        if (event.label) out += "!" + std::to_string(*event.label);
    }
    return out;
}

// A board of three columns from lists of (id, title), with next_id past the highest id.
WorkspaceStore board(std::vector<std::vector<std::pair<std::uint64_t, std::string>>> columns,
                     std::vector<std::string> todos = {}, std::vector<std::string> events = {}) {
    WorkspaceStore store;
    // Callers may list fewer columns; the missing ones become empty.
    columns.resize(3);
    std::uint64_t next = 1;
    for (std::size_t c = 0; c < 3; ++c) {
        for (const auto& [id, title] : columns[c]) {
            // Pushed directly instead of through kanban_add, so that a row can choose the ids.
            // Cards 1 and 2 give next_id 3, an empty board gives 1.
            store.kanban.columns[c].cards.push_back({id, title, std::nullopt});
            next = std::max(next, id + 1);
        }
    }
    store.kanban.next_id = next;
    for (const std::string& text : todos) store.todos.push_back({text, false, std::nullopt, std::nullopt, 0});
    for (const std::string& title : events) store.events.push_back({"2026-03-05", std::nullopt, title, std::nullopt});
    return store;
}

// The number comes from this store's own next_id, which is how two copies of one base give the
// same number to different cards.
void add_card(WorkspaceStore& store, std::size_t column, std::string title) { store.kanban_add(column, title); }

struct Case {
    const char* name;
    WorkspaceStore base;
    std::function<void(WorkspaceStore&)> edit;    // the window's edits, on a copy of `base`
    std::function<void(WorkspaceStore&)> others;  // what other writers did to the file meanwhile
    std::string merged;
    // Left out, it demands that nothing is logged; it does not switch the check off.
    std::vector<std::string> logged = {};
};

TEST(WorkspaceMerge, EditsOfBothSidesAreKept) {
    // The others' store is the ground, and this side's difference from the base is put on top of
    // it. Edits to different aspects of a card combine: a move here and a new name there give the
    // renamed card in the new column. A deletion here yields to a label set there, but not to a
    // mere move. A card changed here and deleted there returns under its old number, while one
    // renamed differently on both sides is kept twice, the copy from here under a new number.
    // These clashes are logged.
    const std::vector<Case> cases = {
        {"no edits: the file as it is", board({{{1, "a"}}}), [](WorkspaceStore&) {},
         [](WorkspaceStore& s) { add_card(s, 1, "x"); }, "[1 a] [2 x] [] next 3; todos; events"},
        {"cards added on both sides take the file's next ids", board({{{1, "a"}}}),
         [](WorkspaceStore& s) {
             // From next_id 2, this copy numbers its cards 2 and 3, and the other copy gives the
             // same numbers to x and y. The file's cards keep theirs, so w1 and w2 become 4 and 5
             // and next_id ends at 6. w1 still follows card 1, ahead of x.
             add_card(s, 0, "w1");
             add_card(s, 2, "w2");
         },
         [](WorkspaceStore& s) {
             add_card(s, 0, "x");
             add_card(s, 0, "y");
         },
         "[1 a, 4 w1, 2 x, 3 y] [] [5 w2] next 6; todos; events"},
        {"a card moved to another column while others added", board({{{1, "a"}, {2, "b"}}}),
         [](WorkspaceStore& s) { s.kanban.shift_card(0, 0, 1); },
         [](WorkspaceStore& s) { add_card(s, 1, "x"); },
         "[2 b] [1 a, 3 x] [] next 4; todos; events"},
        {"a card moved within its column", board({{{1, "a"}, {2, "b"}, {3, "c"}}}),
         [](WorkspaceStore& s) { s.kanban.move_card(0, 2, 0, 0); },
         [](WorkspaceStore& s) { s.kanban.columns[0].cards.erase(s.kanban.columns[0].cards.begin() + 1); },
         "[3 c, 1 a] [] [] next 4; todos; events"},
        {"a label set on a card another writer moved", board({{{1, "a"}}}),
         [](WorkspaceStore& s) { s.kanban.columns[0].cards[0].label = 2; },
         [](WorkspaceStore& s) { s.kanban.shift_card(0, 0, 1); }, "[] [1 a!2] [] next 2; todos; events"},
        {"a card deleted here that another writer changed stays as they changed it", board({{{1, "a"}, {2, "b"}}}),
         [](WorkspaceStore& s) { s.kanban.columns[0].cards.erase(s.kanban.columns[0].cards.begin()); },
         [](WorkspaceStore& s) { s.kanban.columns[0].cards[0].label = 1; }, "[1 a!1, 2 b] [] [] next 3; todos; events",
         {"워크스페이스 병합: 다른 곳에서 바뀐 카드 #1는 지우지 않음"}},
        {"a card deleted here that another writer moved goes", board({{{1, "a"}, {2, "b"}}}),
         [](WorkspaceStore& s) { s.kanban.columns[0].cards.erase(s.kanban.columns[0].cards.begin()); },
         [](WorkspaceStore& s) { s.kanban.shift_card(0, 0, 1); }, "[2 b] [] [] next 3; todos; events"},
        {"a card moved here that another writer deleted comes back where it was moved", board({{{1, "a"}}}),
         [](WorkspaceStore& s) { s.kanban.shift_card(0, 0, 1); },
         [](WorkspaceStore& s) { s.kanban.columns[0].cards.clear(); }, "[] [1 a] [] next 2; todos; events",
         {"워크스페이스 병합: 다른 곳에서 지운 카드 #1는 이쪽 것으로 남김"}},
        {"a card labelled here that another writer deleted comes back labelled", board({{{1, "a"}, {2, "b"}}}),
         [](WorkspaceStore& s) { s.kanban.columns[0].cards[1].label = 0; },
         [](WorkspaceStore& s) { s.kanban.columns[0].cards.pop_back(); }, "[1 a, 2 b!0] [] [] next 3; todos; events",
         {"워크스페이스 병합: 다른 곳에서 지운 카드 #2는 이쪽 것으로 남김"}},
        {"a card renamed on both sides: theirs stays, this one at its place under a new number",
         board({{{1, "a"}, {2, "b"}}}), [](WorkspaceStore& s) { s.kanban.columns[0].cards[0].title = "a-mine"; },
         [](WorkspaceStore& s) { s.kanban.columns[0].cards[0].title = "a-theirs"; },
         "[3 a-mine, 1 a-theirs, 2 b] [] [] next 4; todos; events",
         {"워크스페이스 병합: 다른 곳에서도 바뀐 카드 #1는 이쪽 것을 곁에 둠"}},
        {"a card renamed alike on both sides is one card", board({{{1, "a"}}}),
         [](WorkspaceStore& s) { s.kanban.columns[0].cards[0].title = "same"; },
         [](WorkspaceStore& s) { s.kanban.columns[0].cards[0].title = "same"; }, "[1 same] [] [] next 2; todos; events"},
        {"a card moved here that another writer renamed moves with their name", board({{{1, "a"}}}),
         [](WorkspaceStore& s) { s.kanban.shift_card(0, 0, 1); },
         [](WorkspaceStore& s) { s.kanban.columns[0].cards[0].title = "a2"; }, "[] [1 a2] [] next 2; todos; events"},
        {"ids handed out by the file are never handed out again", board({}),
         [](WorkspaceStore& s) { add_card(s, 0, "w"); },
         [](WorkspaceStore& s) {
             // x takes number 1 and goes away, but the file's next_id stays at 2. The window's
             // card, also number 1 in its copy, therefore becomes 2 instead of reusing 1.
             add_card(s, 0, "x");
             s.kanban.columns[0].cards.clear();
         },
         "[2 w] [] [] next 3; todos; events"},
        {"a todo ticked while others added one", board({}, {"a", "b"}),
         [](WorkspaceStore& s) { s.todos[1].done = true; },
         [](WorkspaceStore& s) { s.todos.push_back({"z", false, std::nullopt, std::nullopt, 0}); },
         "[] [] [] next 1; todos a +b z; events"},
        {"todos added and deleted here, others' kept in place", board({}, {"a", "b", "c"}),
         [](WorkspaceStore& s) {
             // This side goes from a b c to b c w, the other to a z b c. Taking a out and putting
             // w after c leaves z where its writer put it.
             s.remove_todo(0);
             s.todos.push_back({"w", false, std::nullopt, std::nullopt, 0});
         },
         [](WorkspaceStore& s) { s.todos.insert(s.todos.begin() + 1, {"z", false, std::nullopt, std::nullopt, 0}); },
         "[] [] [] next 1; todos z b c w; events"},
        {"an event removed here while others added events", board({}, {}, {"e1", "e2"}),
         [](WorkspaceStore& s) { s.remove_event(0); },
         [](WorkspaceStore& s) { s.calendar_add("2026-03-06", std::nullopt, "e3"); },
         "[] [] [] next 1; todos; events e2 e3"},
        {"a label on an event another writer removed brings it back labelled", board({}, {}, {"e1", "e2"}),
         [](WorkspaceStore& s) { s.events[0].label = 3; }, [](WorkspaceStore& s) { s.remove_event(0); },
         "[] [] [] next 1; todos; events e1!3 e2", {"워크스페이스 병합: 다른 곳에서도 바뀐 이벤트는 이쪽 것을 곁에 둠"}},
        // A removal and an addition side by side read as a change of the removed item: the new item is
        // kept whatever the other writer did to the removed one.
        {"a todo added beside one deleted here that another writer ticked", board({}, {"a", "b", "c"}),
         [](WorkspaceStore& s) {
             // This side now reads a w c, as if b had been changed into w. The other side ticked
             // b, so both are kept, w first, and the clash is logged.
             s.remove_todo(1);
             s.todos.insert(s.todos.begin() + 1, {"w", false, std::nullopt, std::nullopt, 0});
         },
         [](WorkspaceStore& s) { s.todos[1].done = true; }, "[] [] [] next 1; todos a w +b c; events",
         {"워크스페이스 병합: 다른 곳에서도 바뀐 할 일은 이쪽 것을 곁에 둠"}},
        {"an event added beside one removed here that another writer removed too", board({}, {}, {"e1", "e2", "e3"}),
         [](WorkspaceStore& s) {
             // Here the other side has no e2 left to keep, so w simply stands between e1 and e3,
             // yet the clash is still logged.
             s.remove_event(1);
             s.events.insert(s.events.begin() + 1, {"2026-03-05", std::nullopt, "w", std::nullopt});
         },
         [](WorkspaceStore& s) { s.remove_event(1); }, "[] [] [] next 1; todos; events e1 w e3",
         {"워크스페이스 병합: 다른 곳에서도 바뀐 이벤트는 이쪽 것을 곁에 둠"}},
        {"a todo ticked here that another writer moved is ticked where they put it", board({}, {"a", "b", "c"}),
         [](WorkspaceStore& s) { s.todos[2].done = true; },
         [](WorkspaceStore& s) { std::rotate(s.todos.begin(), s.todos.begin() + 2, s.todos.end()); },
         "[] [] [] next 1; todos +c a b; events"},
        {"a todo ticked alike on both sides is one todo", board({}, {"a", "b"}),
         [](WorkspaceStore& s) { s.todos[0].done = true; }, [](WorkspaceStore& s) { s.todos[0].done = true; },
         "[] [] [] next 1; todos +a b; events"},
        {"two equal todos: the ticked one is the one at its place", board({}, {"same", "x", "same"}),
         [](WorkspaceStore& s) { s.todos[2].done = true; },
         [](WorkspaceStore& s) { s.todos.insert(s.todos.begin(), {"new", false, std::nullopt, std::nullopt, 0}); },
         "[] [] [] next 1; todos new same x +same; events"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh log for each row keeps messages from carrying over. It is in place before the
        // edits run, so anything they logged would count too.
        MergeLog log;
        WorkspaceStore mine = c.base;
        c.edit(mine);
        WorkspaceStore theirs = c.base;
        c.others(theirs);
        // The order of arguments matters: the last store is the one whose numbers and wording
        // stand in a clash.
        EXPECT_EQ(dump(merge_workspace_changes(c.base, mine, theirs)), c.merged);
        EXPECT_EQ(log.messages, c.logged);
    }
}

// The writer hands its copy with a new card to a merge while another writer's card took that card's number;
// what the writer did next to its copy is carried onto the merge's store with the new card under the number
// the merge gave it, so it lands on that card and not on the other writer's.
TEST(WorkspaceMerge, LaterEditsFollowTheNumbersTheMergeGave) {
    struct LaterCase {
        const char* name;
        std::function<void(WorkspaceStore&)> later;  // on the copy that was handed
        std::string shown;
    };
    // "1 agent" appears in each result, since no later edit may touch the other writer's card. In
    // the last row the copy numbers "mine too" 2, which the merge has already given to "mine", so
    // it comes out as 3 and next_id as 4.
    const std::vector<LaterCase> cases = {
        {"nothing more", [](WorkspaceStore&) {}, "[2 mine, 1 agent] [] [] next 3; todos; events"},
        {"the new card deleted", [](WorkspaceStore& s) { s.kanban.columns[0].cards.clear(); },
         "[1 agent] [] [] next 3; todos; events"},
        {"the new card renamed and labelled",
         [](WorkspaceStore& s) {
             // The card is still number 1 in this copy. In the expected "2 mine, renamed!2" the
             // first 2 is its new number and the "!2" its label.
             s.kanban.columns[0].cards[0].title = "mine, renamed";
             s.kanban.columns[0].cards[0].label = 2;
         },
         "[2 mine, renamed!2, 1 agent] [] [] next 3; todos; events"},
        {"the new card moved", [](WorkspaceStore& s) { s.kanban.shift_card(0, 0, 1); },
         "[1 agent] [2 mine] [] next 3; todos; events"},
        {"one more card after it", [](WorkspaceStore& s) { add_card(s, 0, "mine too"); },
         "[2 mine, 3 mine too, 1 agent] [] [] next 4; todos; events"},
    };
    for (const LaterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkspaceStore base = board({});
        WorkspaceStore handed = base;
        add_card(handed, 0, "mine");  // number 1 in the writer's copy
        WorkspaceStore file = base;
        add_card(file, 0, "agent");  // number 1 in the file
        const WorkspaceMerge merged = merge_workspace_edits(base, handed, file);
        // The steps below build on this outcome, so the test stops here if it differs.
        ASSERT_EQ(dump(merged.store), "[2 mine, 1 agent] [] [] next 3; todos; events");
        // Maps a number in the handed copy to the one in the merged store.
        EXPECT_EQ(merged.card_ids, (std::unordered_map<std::uint64_t, std::uint64_t>{{1, 2}}));
        // Starts from the handed copy and not from the merged store, so the later edits still use
        // the old numbers.
        WorkspaceStore shown = handed;
        c.later(shown);
        // The difference between handed and shown is what gets carried over; with no later edit
        // the result equals the merged store.
        const WorkspaceStore carried = carry_later_edits(handed, shown, merged);
        EXPECT_EQ(dump(carried), c.shown);
        // The next write, measured against the file as this one left it, does just that.
        EXPECT_EQ(dump(merge_workspace_changes(merged.store, carried, merged.store)), c.shown);
    }
}

}  // namespace
}  // namespace vantorel_core
