#include "handlers/text_input_handlers.hpp"

#include <algorithm>

#include "base/utf8.hpp"
#include "state/root_view.hpp"

namespace vantorel::handlers {

namespace {

// The text offset under the pointer: the line start plus the nearest offset in the line's own layout, not
// past the line's end. A line drawn as a single space for an empty line can answer 1; the end catches that.
std::size_t line_offset_at(const platform::ui::TextLayout& layout, EditorLineBounds line, platform::ui::Point pointer) {
    return std::min(line.start + layout.index_for_position(pointer), line.end);
}

vantorel_core::EditBuffer* editable_buffer(shell::RootView& view) {
    if (!view.open_file || view.open_file->read_only) return nullptr;
    return &view.open_file->buffer;
}

}  // namespace

void place_input_cursor(shell::RootView& view, const platform::ui::TextLayout& layout, platform::ui::Point pointer) {
    // The layout is the frame's; the offset is kept inside the text as it is now.
    const std::size_t nearest = std::min(layout.index_for_position(pointer), view.input.size());
    const std::size_t offset = vantorel_core::floor_char_boundary(view.input, nearest);
    view.input_selection_start = offset;
    view.input_selection_end = offset;
}

void focus_input(shell::RootView& view) {
    view.input_focused = true;
    view.editor_focused = false;
}

void place_editor_cursor(shell::RootView& view, const platform::ui::TextLayout& layout, EditorLineBounds line,
                         const platform::ui::MouseDownEvent& event) {
    view.input_focused = false;
    view.editor_focused = true;
    vantorel_core::EditBuffer* buffer = editable_buffer(view);
    if (!buffer) return;
    const std::size_t offset = std::min(line_offset_at(layout, line, event.position), buffer->text.size());
    buffer->set_cursor(offset, event.modifiers.shift ? vantorel_core::SelectionMode::Extend
                                                     : vantorel_core::SelectionMode::Collapse);
}

bool drag_editor_selection(shell::RootView& view, const platform::ui::TextLayout& layout, EditorLineBounds line,
                             const platform::ui::MouseMoveEvent& event) {
    vantorel_core::EditBuffer* buffer = editable_buffer(view);
    if (!buffer) return false;
    // Limited to the text before the comparison, so that a move past the end over a caret already at the end
    // asks for no redraw.
    const std::size_t offset = vantorel_core::floor_char_boundary(
        buffer->text, std::min(line_offset_at(layout, line, event.position), buffer->text.size()));
    if (offset == buffer->cursor()) return false;
    buffer->set_cursor(offset, vantorel_core::SelectionMode::Extend);
    return true;
}

}  // namespace vantorel::handlers
