#pragma once
// What the planner views' tests share: the store behind a shown view, colour comparison, the kanban
// board's card ids and titles, and waiting for the window's planner writer.

#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/element.hpp"
#include "platform/ui/geometry.hpp"
#include "state/root_view.hpp"
#include "state/today_local.hpp"
#include "vantorel_core/planner/kanban.hpp"
#include "widget_test_support.hpp"

namespace vantorel::testing {

inline vantorel_core::WorkspaceStore store_of(const shell::RootView& view) {
    std::lock_guard lock(view.workspace->mutex);
    return view.workspace->store;
}

// Changes the store as a reload of workspace.json would: under its lock, without drawing a frame.
inline void edit_store(const shell::RootView& view, const std::function<void(vantorel_core::WorkspaceStore&)>& edit) {
    std::lock_guard lock(view.workspace->mutex);
    edit(view.workspace->store);
}

// The id of the kanban control `name` on the card at `index` in `column`, as the board numbers them.
inline platform::ui::ElementId card_id(const char* name, std::size_t column, std::size_t index) {
    return platform::ui::ElementId(name, (static_cast<std::uint64_t>(column) << 32) | index);
}

// The cards' titles, column by column.
inline std::vector<std::vector<std::string>> titles(const vantorel_core::KanbanBoard& board) {
    std::vector<std::vector<std::string>> out;
    for (const auto& column : board.columns) {
        out.emplace_back();
        for (const auto& card : column.cards) out.back().push_back(card.title);
    }
    return out;
}

// Whether every planner edit the window shows is in the file as far as the window knows, and its planner
// writer holds nothing: no edits handed, none being written, no result waiting to be taken back.
inline bool planner_settled(const shell::RootView& view) {
    {
        std::lock_guard lock(view.workspace->mutex);
        if (view.workspace->store != view.workspace_saved) return false;
    }
    shell::PlannerWriteSlot& slot = *view.planner_writer.slot;
    std::unique_lock lock(slot.mutex, std::try_to_lock);
    return lock.owns_lock() && !slot.waiting && !slot.written;
}

// Runs `step` (one update step of the fake clock) with a little real time after each, for the planner
// writer's own thread, until `done` holds; false when it still does not after 20 s of real time.
inline bool step_until(const std::function<void()>& step, const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace vantorel::testing
