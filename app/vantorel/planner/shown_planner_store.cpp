/*
 * Gives the planner's tabs a read-only snapshot that remains the same object while the store's
 * contents stay equal.
 */
#include "planner/shown_planner_store.hpp"

#include <mutex>

#include "state/root_view.hpp"

namespace vantorel::planner {

std::shared_ptr<const vantorel_core::WorkspaceStore> shown_planner_store(shell::RootView& view) {
    std::shared_ptr<const vantorel_core::WorkspaceStore>& shown = view.planner_lists.shown;
    std::lock_guard lock(view.workspace->mutex);
    // A changed store gets a new object and the old one is left alone, so row builders still
    // holding it keep consistent data.
    if (!shown || *shown != view.workspace->store)
        shown = std::make_shared<const vantorel_core::WorkspaceStore>(view.workspace->store);
    return shown;
}

}  // namespace vantorel::planner
