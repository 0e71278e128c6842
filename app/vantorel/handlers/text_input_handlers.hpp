#pragma once
// The listener bodies of the text input and of the editor lines: placing the input caret, giving the input
// the focus, and placing or dragging the editor selection by pointer. Each changes the window's state only;
// the listener frame that runs it asks for the redraw.

#include <cstddef>

#include "platform/ui/events.hpp"
#include "platform/ui/geometry.hpp"
#include "platform/ui/text.hpp"
#include "state/editor_line_table.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

using panes::EditorLineBounds;

// A left press over the input text: the selection collapses at the byte offset nearest to `pointer` in
// `layout` (the text shown in the frame). Focus, cursor side, composition and undo history stay as they are.
void place_input_cursor(shell::RootView& view, const platform::ui::TextLayout& layout, platform::ui::Point pointer);

// A click on the composer's or the workspace view's input box: typed keys go to the input, not the editor.
void focus_input(shell::RootView& view);

// A left press over an editor line: the editor takes the focus from the input; in an editable file the
// caret goes to the pressed offset (with Shift the selection runs from its fixed end to it) and any
// composition ends.
void place_editor_cursor(shell::RootView& view, const platform::ui::TextLayout& layout, EditorLineBounds line,
                         const platform::ui::MouseDownEvent& event);

// A move over an editor line with the left button held: in an editable file the selection's moving end
// follows the pointer. True when the selection changed (only then does the window need a redraw).
bool drag_editor_selection(shell::RootView& view, const platform::ui::TextLayout& layout, EditorLineBounds line,
                             const platform::ui::MouseMoveEvent& event);

}  // namespace vantorel::handlers
