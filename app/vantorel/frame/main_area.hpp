#pragma once
// The main area of a main window. In the Workspace view it is the planner view alone. In the Workbench view
// it is the workbench row: the sidebar (or its strip), the centre column with the layout bar, the pane area
// (the editor pane while a file is open, else the pane grid), the composer and the terminal panel while it
// is open, then the side panel (or its strip). The pane area is the one child of the centre column that
// grows; it gets what the other rows leave, down to nothing.

#include "handlers/frame_handlers.hpp"
#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"
#include "vantorel_core/state/split_layout.hpp"

namespace platform::ui {
class Window;
}
namespace vantorel::shell {
class RootView;
}

namespace vantorel::frame {

// The main area for this frame.
platform::ui::Div render_main_area(shell::RootView& view, platform::ui::Window& window,
                                   platform::ui::Context<shell::RootView>& cx);

// A split-layout button's click: the panes are arranged in `layout`.
handlers::FrameCallback<platform::ui::ClickEvent> split_layout_click(const handlers::RootContext& cx,
                                                                     vantorel_core::SplitLayout layout);

// The 28 px strip in place of a closed sidebar (left) or side panel (right).
platform::ui::Div render_panel_toggles(const shell::RootView& view, handlers::PanelSide side,
                                       handlers::RootContext& cx);

}  // namespace vantorel::frame
