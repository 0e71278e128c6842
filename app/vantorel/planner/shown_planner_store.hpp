#pragma once
// The store the planner's tabs draw from in a frame.

#include <memory>

#include "vantorel_core/planner/workspace_store.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::planner {

// The window's store as the last frame drew it, copied again under the store's lock only when the store
// differs from it: the rows of the virtual lists are built from it after the render is done.
std::shared_ptr<const vantorel_core::WorkspaceStore> shown_planner_store(shell::RootView& view);

}  // namespace vantorel::planner
