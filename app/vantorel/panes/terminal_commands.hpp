#pragma once
// The program the window's terminal runs, and the size it runs at.

#include <cstdint>
#include <string>

namespace vantorel::shell {
class RootView;
}

namespace vantorel::panes {

// The size the session starts with, and the most it takes when the panel has room for more.
inline constexpr std::uint16_t kTerminalRows = 14;
inline constexpr std::uint16_t kTerminalCols = 80;

struct TerminalGrid {
    std::uint16_t rows = 0;
    std::uint16_t cols = 0;
    bool operator==(const TerminalGrid&) const = default;
};

// The rows and columns whose cells fit whole in `width` × `height` px: at least one of each, at most
// kTerminalRows × kTerminalCols.
TerminalGrid terminal_grid_for(float width, float height, float cell_width, float row_height);

// Gives the window's session the size of `grid`, so the program learns it (SIGWINCH) and draws for the
// columns the panel shows. True when the size changed; nothing changes without a session.
bool fit_terminal(shell::RootView& view, TerminalGrid grid);

// `SHELL` when it is set and valid UTF-8 (an empty value counts as set), else "/bin/zsh".
std::string terminal_shell_program();

}  // namespace vantorel::panes
