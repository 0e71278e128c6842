#pragma once
// Call points for the views that the frame places but other parts of the window draw. Each stands where
// its view goes in the frame and gives what the frame may show until that view is wired in: an empty
// element for a region, nothing for a layer. The frame's own steps call only these, so wiring a view in
// changes one function here.

#include "handlers/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::frame {

// --- Regions of the main area ---------------------------------------------------------------------------
// The editor pane of the open file.
platform::ui::Div editor_pane_slot(shell::RootView& view, platform::ui::Window& window, handlers::RootContext& cx);

}  // namespace vantorel::frame
