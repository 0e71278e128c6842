#pragma once
// The terminal panel below the composer: the tab strip with its add button and the output area that shows
// the window's terminal screen as rows of coloured text, with the row selection, the search hits and the
// search bar when it searches the terminal.

#include <cstddef>
#include <string>
#include <vector>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "sidebar/terminal_tabs.hpp"
#include "terminal/snapshot.hpp"

namespace vantorel::panes {

// The height of the panel, whatever the window's size; the screen stays 14 × 80.
inline constexpr float kTerminalPanelHeight = 262.0f;

// Row `row` of the snapshot as its runs: neighbouring cells of plain ASCII with equal foreground colours,
// joined, and each other cell on its own (a character with its marks; the second half of a wide character
// as a run without text), so each is drawn at its column (`sidebar::terminal_run_cells`). The second half
// adds no text, so a row of Korean text reads as it was written.
std::vector<sidebar::TerminalRun> terminal_row_runs(const terminal::TerminalSnapshot& screen, std::size_t row);

// The panel, drawn by the window while `terminal_open` is set.
platform::ui::Div render_terminal_panel(shell::RootView& view, platform::ui::Window& window,
                                        handlers::RootContext& cx);

}  // namespace vantorel::panes
