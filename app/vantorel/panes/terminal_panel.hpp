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

// The height of the panel, whatever the window's size; the screen takes the rows and columns the panel
// shows, at most 14 × 80.
inline constexpr float kTerminalPanelHeight = 262.0f;

// Row `row` of the snapshot as its runs: neighbouring cells of plain ASCII with equal foreground colours,
// joined, and each other cell on its own (a character with its marks; a wide character as one run over
// both its cells), so each is drawn at its column (`sidebar::terminal_run_cells`). A row of Korean text
// reads as it was written; a second half whose first half was written over is a blank cell.
std::vector<sidebar::TerminalRun> terminal_row_runs(const terminal::TerminalSnapshot& screen, std::size_t row);

// The panel, drawn by the window while `terminal_open` is set.
platform::ui::Div render_terminal_panel(shell::RootView& view, platform::ui::Window& window,
                                        handlers::RootContext& cx);

}  // namespace vantorel::panes
