#pragma once
// The pane area of the Workbench: one agent pane per slot of the window's split layout, arranged in rows
// and columns with a one-pixel gap between neighbours. The grid only arranges; every pane is built by
// `render_agent_pane`.

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::frame {

platform::ui::Div render_pane_grid(shell::RootView& view, handlers::RootContext& cx, platform::ui::Window& window);

}  // namespace vantorel::frame
