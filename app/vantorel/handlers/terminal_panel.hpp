#pragma once
// The listener bodies of the terminal panel and its toggle: the tab strip (add, choose, close), the output
// area (keys to the terminal, the wheel, the end of a plain click) and the row selection by press and drag.
// None of them starts, stops or switches the window's terminal session, except that showing the panel
// starts one when none runs.

#include <cstddef>
#include <cstdint>

namespace platform::ui {
struct ScrollWheelEvent;
}
namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// "toggle-terminal" (and the terminal shortcut): flips the panel; showing it starts the shell when none runs.
void toggle_terminal_panel(shell::RootView& view);

// "term-add": appends "zsh {n}" with n the new number of tabs, makes it active and shows the panel.
void add_terminal_tab(shell::RootView& view);
// ("term", i): makes tab i active; an index past the tabs changes nothing.
void select_terminal_tab(shell::RootView& view, std::size_t index);
// ("term-close", i): removes tab i, keeping the active tab where it can; closing the last tab hides the
// panel. An index past the tabs changes nothing.
void close_terminal_tab(shell::RootView& view, std::size_t index);

// A click on "term-output": neither the composer nor the editor keeps the keyboard.
void focus_terminal_output(shell::RootView& view);
// A left release on "term-output": a selection of one row (a plain click) is cleared. True when cleared.
bool release_terminal_output(shell::RootView& view);

// The rows a wheel event scrolls: 3 per started line (pixels count 16 to the line), at least 3; positive
// moves back into the scrollback, zero and negative towards the live screen.
std::int64_t terminal_wheel_rows(const platform::ui::ScrollWheelEvent& event);
// The wheel over "term-output": scrolls the session. False, changing nothing, without a session.
bool scroll_terminal(shell::RootView& view, const platform::ui::ScrollWheelEvent& event);

// A left press on row `row`: a new selection of that row.
void press_terminal_row(shell::RootView& view, std::size_t row);
// The pointer over row `row` with the left button held: the selection's focus follows. True when it moved.
bool drag_terminal_row(shell::RootView& view, std::size_t row);

}  // namespace vantorel::handlers
