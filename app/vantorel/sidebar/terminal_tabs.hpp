#pragma once
// What the terminal panel puts into its tab strip and its rows: one element per tab title with its close
// button, and one coloured text per run of a screen row. The tabs are titles only: every tab shows the
// window's one terminal session.

#include <cstddef>
#include <string>
#include <vector>

#include "handlers/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "state/terminal_run.hpp"
#include "terminal/snapshot.hpp"

namespace vantorel::sidebar {

// A run's text colour: the theme's secondary text for the default colour, the 16 base colours, the
// 6 × 6 × 6 cube and the grey ramp for palette indexes, RGB as it is; always opaque.
platform::ui::Color terminal_run_color(const terminal::TerminalColor& color);

// One element per entry of `terminal_tabs`, in order, numbered from 0: the title ("term", i) and its close
// button ("term-close", i); the active tab highlighted.
std::vector<platform::ui::Element> render_terminal_tabs(const shell::RootView& view, const handlers::RootContext& cx);

// One text element per run, in order, in the run's colour.
std::vector<platform::ui::Element> render_terminal_rows(const std::vector<TerminalRun>& runs);

}  // namespace vantorel::sidebar
