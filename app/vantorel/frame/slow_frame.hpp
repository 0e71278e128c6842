#pragma once
// The timing of a main window's render: every render's duration goes into the window's frame-time ring, a
// render over 50 ms marks a stutter for the status bar, and a render over 120 ms writes one warning line
// (at most one every 2 s) that names the likely cause from the active pane's messages.

#include <cstddef>
#include <string>

#include "platform/ui/backend.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::frame {

// A render over this many milliseconds marks a stutter.
inline constexpr double kStutterMs = 50.0;
// A render over this many milliseconds may write a log line.
inline constexpr double kSlowLogMs = 120.0;

// The end step of a render that started at `started` and ends at `finished` (both on the app's monotonic
// clock): records the time, sets the stutter mark and writes the slow-frame line when due.
void finish_frame_timing(shell::RootView& view, platform::ui::Instant started, platform::ui::Instant finished);

// The message of the slow-frame line for a render of `ms` milliseconds, from the view's active pane.
std::string slow_frame_message(const shell::RootView& view, double ms);

}  // namespace vantorel::frame
