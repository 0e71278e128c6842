#pragma once
// The command palette: a layer over the window with a search row and the window commands that match its
// query, the highlighted one marked by an accent bar. Keys and typed text reach it through the window's key
// dispatcher and text input; a click on a row runs that row's command. The layer lets the pointer through to
// the window beneath it, so a click outside the rows does not close it.

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::dialogs {

// The whole layer, built anew in every frame in which the palette is open. Changes nothing of the view.
platform::ui::Div render_command_palette(shell::RootView& root, handlers::RootContext& cx);

}  // namespace vantorel::dialogs
