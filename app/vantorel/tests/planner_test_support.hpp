#pragma once
// What the planner views' tests share: the store behind a shown view, and colour comparison.

#include <cmath>
#include <functional>
#include <mutex>

#include "handlers/today_local.hpp"
#include "platform/ui/geometry.hpp"
#include "shell/root_view.hpp"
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

}  // namespace vantorel::testing
