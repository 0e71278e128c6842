#pragma once
// What the terminal panel puts into its tab strip and its rows: one element per tab title with its close
// button, and one coloured text per run of a screen row. The tabs are titles only: every tab shows the
// window's one terminal session.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "listeners/listener_frame.hpp"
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

// Whether a run's text is plain printable ASCII, one character per cell.
bool is_ascii_run(std::string_view text);
// The cells of the screen row a run covers: one per character of a run of plain ASCII, two for a wide
// character, else one (a character with its marks).
std::size_t terminal_run_cells(const TerminalRun& run);

// One text element per run, in order, in the run's colour, as wide as the run's cells of `cell_width` px,
// so each starts at its column; a wide character's diacritics are a text of their own over the middle of
// the character.
std::vector<platform::ui::Element> render_terminal_rows(const std::vector<TerminalRun>& runs, float cell_width);

}  // namespace vantorel::sidebar
