#pragma once
// The main area of a window in Workspace mode: the workspace tab strip, the rulebook bar of the active pane's
// project, the active tab's body and the input through which todos, cards and events are added. Rebuilt
// every frame from the root view; it keeps nothing between frames.

#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"

namespace platform::ui {
class Window;
}
namespace vantorel::shell {
class RootView;
}

namespace vantorel::planner {

// With no tab listed, only the empty state and its way to the settings.
platform::ui::Div render_workspace_view(shell::RootView& view, platform::ui::Window& window,
                                        platform::ui::Context<shell::RootView>& cx);

}  // namespace vantorel::planner
