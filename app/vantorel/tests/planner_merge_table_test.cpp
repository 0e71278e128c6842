// The window's planner edits against another writer's, for every list the planner keeps: the window has saved
// three items "a", "b", "c"; another program changes workspace.json (adds an item after, changes, removes or
// moves to the front "b" or its neighbour "c"); then, before the window has read that change, it edits "b"
// itself (adds "w" after it, changes it, removes it, moves it to the end, or puts "w" in its place). Its real
// planner writer carries the edit onto the file as the other left it. What either side typed is in the file
// and in the window afterwards; only a removal gives way, to the other side's change of the same item.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "planner_test_support.hpp"
#include "shell_key_host.hpp"
#include "testing/child.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/planner/workspace_write.hpp"
#include "vantorel_core/store/file_lock.hpp"

namespace vantorel::testing {
namespace {

using namespace std::chrono_literals;
using vantorel_core::WorkspaceStore;

constexpr const char* kOtherWriterVariable = "VANTOREL_TEST_OTHER_PLANNER_WRITER";

enum class Kind { Todos, Events, Cards };
enum class Edit { Add, Change, Remove, MoveToFront, MoveToEnd, Replace };

const char* kind_name(Kind kind) {
    switch (kind) {
        case Kind::Todos: return "todos";
        case Kind::Events: return "events";
        case Kind::Cards: return "cards";
    }
    return "";
}

const char* edit_name(Edit edit) {
    switch (edit) {
        case Edit::Add: return "add";
        case Edit::Change: return "change";
        case Edit::Remove: return "remove";
        case Edit::MoveToFront: return "front";
        case Edit::MoveToEnd: return "end";
        case Edit::Replace: return "replace";
    }
    return "";
}

// The titles of one list, in order (cards: the first column's).
std::vector<std::string> items_of(const WorkspaceStore& store, Kind kind) {
    std::vector<std::string> out;
    switch (kind) {
        case Kind::Todos:
            for (const auto& todo : store.todos) out.push_back(todo.text);
            break;
        case Kind::Events:
            for (const auto& event : store.events) out.push_back(event.title);
            break;
        case Kind::Cards:
            for (const auto& card : store.kanban.columns[0].cards) out.push_back(card.title);
            break;
    }
    return out;
}

// Rebuilds the list from titles: an item whose title the list already had keeps that item (and a card its
// id); a new title is a new item (a card under the board's next id).
void set_items(WorkspaceStore& store, Kind kind, const std::vector<std::string>& titles) {
    switch (kind) {
        case Kind::Todos: {
            std::vector<vantorel_core::TodoItem> out;
            for (const std::string& title : titles) out.push_back({title, false, std::nullopt, std::nullopt, 0});
            store.todos = std::move(out);
            break;
        }
        case Kind::Events: {
            std::vector<vantorel_core::CalendarEvent> out;
            for (const std::string& title : titles) out.push_back({"2026-12-24", std::nullopt, title, std::nullopt});
            store.events = std::move(out);
            break;
        }
        case Kind::Cards: {
            auto& cards = store.kanban.columns[0].cards;
            std::vector<vantorel_core::KanbanCard> out;
            for (const std::string& title : titles) {
                auto kept = std::find_if(cards.begin(), cards.end(), [&](const auto& c) { return c.title == title; });
                out.push_back(kept != cards.end() ? *kept
                                                  : vantorel_core::KanbanCard{store.kanban.next_id++, title, std::nullopt});
            }
            cards = std::move(out);
            break;
        }
    }
}

// One side's edit of `target`; `mark` tells the two sides' new titles apart ("b-w" or "b-o", "w" or "o").
void apply_edit(WorkspaceStore& store, Kind kind, Edit edit, const std::string& target, const std::string& mark) {
    std::vector<std::string> titles = items_of(store, kind);
    auto at = std::find(titles.begin(), titles.end(), target);
    ASSERT_NE(at, titles.end()) << target;
    switch (edit) {
        case Edit::Add: titles.insert(at + 1, mark); break;
        case Edit::Change:
            if (kind == Kind::Cards) {
                // A card keeps its id when renamed.
                for (auto& card : store.kanban.columns[0].cards)
                    if (card.title == target) card.title = target + "-" + mark;
                return;
            }
            *at = target + "-" + mark;
            break;
        case Edit::Remove: titles.erase(at); break;
        case Edit::MoveToFront: std::rotate(titles.begin(), at, at + 1); break;
        case Edit::MoveToEnd: std::rotate(at, at + 1, titles.end()); break;
        case Edit::Replace: *at = mark; break;
    }
    set_items(store, kind, titles);
}

// The other writer: this test program again, running only this. It edits workspace.json under its lock as
// "<path>|<kind>|<edit>|<target>" in the variable says. A child program (its suite ends in "Child"), not
// registered with ctest.
TEST(OtherPlannerWriterChild, EditsTheFile) {
    const char* setting = std::getenv(kOtherWriterVariable);
    if (setting == nullptr) GTEST_SKIP() << "runs only as a child of PlannerMergeTable";
    std::vector<std::string> parts;
    std::string text = setting;
    for (std::size_t start = 0;;) {
        const std::size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    ASSERT_EQ(parts.size(), 4u);
    const std::filesystem::path path = parts[0];
    Kind kind = Kind::Todos;
    for (Kind k : {Kind::Todos, Kind::Events, Kind::Cards})
        if (parts[1] == kind_name(k)) kind = k;
    Edit edit = Edit::Add;
    for (Edit e : {Edit::Add, Edit::Change, Edit::Remove, Edit::MoveToFront, Edit::MoveToEnd, Edit::Replace})
        if (parts[2] == edit_name(e)) edit = e;
    vantorel_core::FileLock lock = vantorel_core::acquire_file_lock(vantorel_core::workspace_lock_path(path));
    ASSERT_TRUE(lock.held());
    auto written = vantorel_core::change_workspace_file(path, lock, WorkspaceStore{}, [&](WorkspaceStore& file) {
        apply_edit(file, kind, edit, parts[3], "o");
    });
    ASSERT_TRUE(written) << written.error().message;
}

struct Case {
    Kind kind;
    Edit window;
    Edit other;
    std::string target;  // the item the other writer edits: "b" (the window's) or "c" (its neighbour)

    std::string name() const {
        return std::string(kind_name(kind)) + ": window " + edit_name(window) + " b, other " + edit_name(other) + " " +
               target;
    }
};

// What the file holds afterwards, as a count per title.
std::map<std::string, int> expected_items(const Case& c) {
    std::map<std::string, int> out{{"a", 1}, {"b", 1}, {"c", 1}};
    const std::string& t = c.target;
    // The other writer's edit, as it alone would leave the file.
    switch (c.other) {
        case Edit::Add: out["o"] = 1; break;
        case Edit::Change: out[t] = 0, out[t + "-o"] = 1; break;
        case Edit::Remove: out[t] = 0; break;
        default: break;
    }
    const bool they_changed_b = t == "b" && c.other == Edit::Change;
    const bool they_removed_b = t == "b" && c.other == Edit::Remove;
    switch (c.window) {
        case Edit::Add: out["w"] = 1; break;
        case Edit::Change:
            // Both versions of a twice-changed item; the window's alone where the other removed it.
            out["b"] = 0;
            out["b-w"] = 1;
            break;
        case Edit::Replace:
            out["w"] = 1;
            [[fallthrough]];
        case Edit::Remove:
            // A removal gives way to the other's change only.
            if (!they_changed_b) out["b"] = 0;
            break;
        case Edit::MoveToEnd:
            // The moved item is kept as the window has it. A card is one card whatever its name; a todo or
            // an event is its value, so the other's renamed copy stays beside the one the window moved.
            if (they_removed_b) out["b"] = 1;
            if (they_changed_b && c.kind != Kind::Cards) out["b"] = 1;
            break;
        default: break;
    }
    for (auto it = out.begin(); it != out.end();) it = it->second == 0 ? out.erase(it) : std::next(it);
    return out;
}

std::map<std::string, int> counted(const std::vector<std::string>& titles) {
    std::map<std::string, int> out;
    for (const std::string& title : titles) ++out[title];
    return out;
}

std::ptrdiff_t position(const std::vector<std::string>& titles, const std::string& title) {
    return std::find(titles.begin(), titles.end(), title) - titles.begin();
}

TEST(PlannerMergeTable, WhatEitherSideTypedIsKept) {
    std::vector<Case> cases;
    for (Kind kind : {Kind::Todos, Kind::Events, Kind::Cards})
        for (Edit window : {Edit::Add, Edit::Change, Edit::Remove, Edit::MoveToEnd, Edit::Replace})
            for (Edit other : {Edit::Add, Edit::Change, Edit::Remove, Edit::MoveToFront})
                for (const char* target : {"b", "c"}) cases.push_back({kind, window, other, target});
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name());
        KeyHost host;
        auto step = [&] {
            host.backend->advance(host.app, 50ms, 50ms);
            host.redraw();
        };
        const std::filesystem::path path = host.view().workspace_path;
        edit_store(host.view(), [&](WorkspaceStore& store) {
            store = WorkspaceStore{};
            set_items(store, c.kind, {"a", "b", "c"});
        });
        ASSERT_TRUE(step_until(step, [&] { return planner_settled(host.view()); }));

        {
            testing_support::ScopedEnv other(kOtherWriterVariable,
                            (path.string() + "|" + kind_name(c.kind) + "|" + edit_name(c.other) + "|" + c.target).c_str());
            const auto run = testing_support::run_child({self, "--gtest_filter=OtherPlannerWriterChild.*"});
            ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
        }
        // No step runs between: the window edits the copy it saved, not knowing of the other's change.
        edit_store(host.view(), [&](WorkspaceStore& store) { apply_edit(store, c.kind, c.window, "b", "w"); });
        ASSERT_TRUE(step_until(step, [&] { return planner_settled(host.view()); }));

        const WorkspaceStore file = vantorel_core::load_workspace_store(path).value_or(WorkspaceStore{});
        const std::vector<std::string> items = items_of(file, c.kind);
        EXPECT_EQ(counted(items), expected_items(c)) << ::testing::PrintToString(items);
        EXPECT_EQ(store_of(host.view()), file) << "the window shows what the file holds";
        // A new item stands where the window put it: after "a", and before the neighbour the other left in place.
        if ((c.window == Edit::Add || c.window == Edit::Replace) && c.other != Edit::MoveToFront) {
            EXPECT_LT(position(items, "a"), position(items, "w")) << ::testing::PrintToString(items);
            for (const char* neighbour : {"c", "c-o"}) {
                if (position(items, neighbour) < static_cast<std::ptrdiff_t>(items.size())) {
                    EXPECT_LT(position(items, "w"), position(items, neighbour)) << ::testing::PrintToString(items);
                }
            }
        }
    }
}

}  // namespace
}  // namespace vantorel::testing
