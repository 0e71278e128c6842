// The window's one shell session: started on first use, and the way other features run a command line in
// it (the command-line agents' login and logout).

#include "panes/terminal_commands.hpp"

#include <algorithm>
#include <cmath>

#include "base/env.hpp"
#include "state/root_view.hpp"

namespace vantorel::panes {

std::string terminal_shell_program() { return vantorel_core::env_var("SHELL").value_or("/bin/zsh"); }

namespace {

std::uint16_t cells_in(float length, float cell, std::uint16_t most) {
    if (!(cell > 0.0f) || !(length > 0.0f)) return 1;
    const float whole = std::floor(length / cell);
    return static_cast<std::uint16_t>(std::clamp(whole, 1.0f, static_cast<float>(most)));
}

}  // namespace

TerminalGrid terminal_grid_for(float width, float height, float cell_width, float row_height) {
    return {cells_in(height, row_height, kTerminalRows), cells_in(width, cell_width, kTerminalCols)};
}

bool fit_terminal(shell::RootView& view, TerminalGrid grid) {
    if (!view.terminal) return false;
    if (view.terminal->rows() == grid.rows && view.terminal->cols() == grid.cols) return false;
    view.terminal->resize(grid.rows, grid.cols);
    return true;
}

}  // namespace vantorel::panes

namespace vantorel::shell {

using panes::kTerminalCols;
using panes::kTerminalRows;

void RootView::start_shell_terminal() {
    if (terminal)
        return;
    auto session = terminal::spawn_session(panes::terminal_shell_program(), project_root, kTerminalRows, kTerminalCols);
    // A shell that cannot start leaves the panel empty; the next show or run tries again.
    if (session.ok())
        terminal.emplace(std::move(session).value());
}

void RootView::run_in_terminal(std::string_view command) {
    terminal_open = true;
    start_shell_terminal();
    input_focused = false;
    editor_focused = false;
    if (!terminal)
        return;
    terminal->scroll_to_bottom();
    std::string line(command);
    line += '\n';
    terminal->write_input(line);
}

}  // namespace vantorel::shell
