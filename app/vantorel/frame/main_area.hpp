#pragma once
// The main area of a main window in the Workbench view: the centre column with the pane area, the composer
// under it and the terminal panel below that. The pane area is the one child that grows; it gets what the
// composer and the terminal leave, down to nothing.

#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"

namespace platform::ui {
class Window;
}
namespace vantorel::shell {
class RootView;
}

namespace vantorel::frame {

// The workbench row for this frame; an empty element in the Workspace view, whose planner view takes the
// place.
platform::ui::Div render_main_area(shell::RootView& view, platform::ui::Window& window,
                                   platform::ui::Context<shell::RootView>& cx);

}  // namespace vantorel::frame
