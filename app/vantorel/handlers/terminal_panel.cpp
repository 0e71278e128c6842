/*
 * Turns clicks, drags and wheel moves on the terminal panel into changes of the root view. Tabs
 * are names in a list with an active index, which closing a tab has to keep inside the list. A
 * selection runs through press, drag and release: the press puts both ends on one row, dragging
 * moves only the focus, and the release drops it if the ends are still equal.
 */
#include "handlers/terminal_panel.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/ui/events.hpp"
#include "state/root_view.hpp"

namespace vantorel::handlers {

namespace {

// A wheel reporting pixels moves this many for one line.
constexpr double kPixelsPerLine = 16.0;
constexpr std::int64_t kRowsPerLine = 3;

}  // namespace

void toggle_terminal_panel(shell::RootView& view) {
    view.terminal_open = !view.terminal_open;
    if (view.terminal_open) view.start_shell_terminal();
}

void add_terminal_tab(shell::RootView& view) {
    view.terminal_tabs.push_back("zsh " + std::to_string(view.terminal_tabs.size() + 1));
    view.active_terminal_tab = view.terminal_tabs.size() - 1;
    view.terminal_open = true;
}

void select_terminal_tab(shell::RootView& view, std::size_t index) {
    if (index < view.terminal_tabs.size()) view.active_terminal_tab = index;
}

void close_terminal_tab(shell::RootView& view, std::size_t index) {
    if (index >= view.terminal_tabs.size()) return;
    view.terminal_tabs.erase(view.terminal_tabs.begin() + static_cast<std::ptrdiff_t>(index));
    // Keeps the same tab active when one before it goes: with tab 2 active, closing tab 0 makes it
    // tab 1.
    if (index < view.active_terminal_tab) --view.active_terminal_tab;
    // Reached when the active tab was the last in the list; closing any other active tab leaves
    // the index on its right neighbour.
    if (view.active_terminal_tab >= view.terminal_tabs.size()) {
        if (view.terminal_tabs.empty()) {
            view.active_terminal_tab = 0;
            view.terminal_open = false;
        } else {
            view.active_terminal_tab = view.terminal_tabs.size() - 1;
        }
    }
}

void focus_terminal_output(shell::RootView& view) {
    view.input_focused = false;
    view.editor_focused = false;
}

bool release_terminal_output(shell::RootView& view) {
    // A drag that came back to its first row counts as a plain click too.
    if (!view.terminal_selection || view.terminal_selection->anchor != view.terminal_selection->focus) return false;
    view.terminal_selection.reset();
    return true;
}

std::int64_t terminal_wheel_rows(const platform::ui::ScrollWheelEvent& event) {
    double lines = event.delta.y;
    if (event.unit == platform::ui::ScrollUnit::Pixels) lines /= kPixelsPerLine;
    // Part of a line counts as a whole one: 40 pixels are 2.5 lines, rounded up to 3, so 9 rows.
    double magnitude = std::isnan(lines) ? 0.0 : std::ceil(std::fabs(lines));
    // Far more rows than any scrollback holds; the session clamps the offset anyway.
    constexpr double kLimit = static_cast<double>(std::numeric_limits<std::int64_t>::max() / kRowsPerLine);
    // Compared before the cast, since converting a double outside the integer's range is
    // undefined; the cap also keeps the multiplication by kRowsPerLine from overflowing.
    const std::int64_t started_lines = magnitude >= kLimit ? std::numeric_limits<std::int64_t>::max() / kRowsPerLine
                                                           : std::max<std::int64_t>(static_cast<std::int64_t>(magnitude), 1);
    const std::int64_t rows = kRowsPerLine * started_lines;
    return lines > 0 ? rows : -rows;
}

bool scroll_terminal(shell::RootView& view, const platform::ui::ScrollWheelEvent& event) {
    if (!view.terminal) return false;
    view.terminal->scroll_by(terminal_wheel_rows(event));
    return true;
}

void press_terminal_row(shell::RootView& view, std::size_t row) { view.terminal_selection = {row, row}; }

bool drag_terminal_row(shell::RootView& view, std::size_t row) {
    if (!view.terminal_selection || view.terminal_selection->focus == row) return false;
    view.terminal_selection->focus = row;
    return true;
}

}  // namespace vantorel::handlers
