#pragma once
// The editor and viewer pane: the open file in the place of the agent panes. A header with the file's path,
// one notice (unsaved edits, or a change by another program), the read-only note, the save and close
// buttons; below it the text as a virtual list with one item per line, drawn by the editor line renderer.
//
// The pane keeps nothing of its own. In every frame it takes the line-start table of the text from the root
// view's cache, resets the line list when the line count changed (a newly opened file always does) and,
// while the editor has the keyboard, has the caret's line measured again so that its caret is drawn anew.

#include <cstddef>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "state/editor_line_table.hpp"

namespace vantorel_core {
struct EditorDoc;
}

namespace vantorel::panes {

// The header's one notice: a change on disk wins over unsaved edits.
enum class EditorNotice { None, Unsaved, ChangedOnDisk };
EditorNotice editor_notice(const vantorel_core::EditorDoc& doc);
// An editable file whose text differs from the text last opened or saved.
bool editor_modified(const vantorel_core::EditorDoc& doc);

// The line list brought up to `starts`: reset on a new line count (keeping the view where it was once the
// file is open), the caret's line scrolled into view whenever the caret or the text changed, and that line
// re-measured while the editor has the keyboard.
void sync_editor_lines(shell::RootView& view, const LineStarts& starts);

// The pane of the open file; an empty element while none is open.
platform::ui::Div render_editor_pane(shell::RootView& view, platform::ui::Window& window, handlers::RootContext& cx);

}  // namespace vantorel::panes
