#pragma once
// One run of a terminal screen row as the terminal panel draws it; the window state keeps the rows the panel
// last read.

#include <string>

#include "terminal/snapshot.hpp"

namespace vantorel::sidebar {

// Neighbouring cells of one screen row with the same foreground colour, their texts joined.
struct TerminalRun {
    terminal::TerminalColor color;
    std::string text;
    // A double-width character with its marks: the run covers both its cells.
    bool wide = false;
    bool operator==(const TerminalRun&) const = default;
};

}  // namespace vantorel::sidebar
