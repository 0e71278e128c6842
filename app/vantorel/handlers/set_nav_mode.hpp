#pragma once
// The navigation rail's mode buttons: which of the two main areas the window shows.

#include "state/root_view.hpp"

namespace vantorel::handlers {

// The window's current mode.
shell::NavMode nav_mode(const shell::RootView& view);

// Makes `mode` the window's mode and saves the UI settings (a secondary window: its layout record), also
// when the mode was already current.
void set_nav_mode(shell::RootView& view, shell::NavMode mode);

}  // namespace vantorel::handlers
