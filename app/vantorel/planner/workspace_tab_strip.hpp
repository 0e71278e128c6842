#pragma once
// The tabs of the workspace view, one per listed kind in the window's order. The active tab carries two
// arrows that move it one place left or right.

#include <vector>

#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"
#include "vantorel_core/planner/workspace_tab.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::planner {

// One "ws-tab" element per entry of `tabs`, numbered by its position; an empty list gives none.
std::vector<platform::ui::Element> workspace_tab_strip(const std::vector<vantorel_core::WorkspaceTab>& tabs,
                                                       const shell::RootView& view,
                                                       platform::ui::Context<shell::RootView>& cx);

}  // namespace vantorel::planner
