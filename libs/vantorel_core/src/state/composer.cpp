// The composer's operations: each lends the composer's fields to an EditBuffer and runs the buffer's own
// operation, so the composer keeps the editor's limits and rules exactly.

#include <algorithm>

#include "base/utf8.hpp"
#include "state/composer_buffer.hpp"
#include "vantorel_core/state/app_state.hpp"

namespace vantorel_core {

// The temporary loan lives until the end of the statement, so the fields are swapped back before
// the method returns. The one-line operations below rely on the same lifetime.
void AppState::input_move_left(SelectionMode mode) {
    LentComposerBuffer(*this)->move_left(mode);
}
void AppState::input_move_right(SelectionMode mode) {
    LentComposerBuffer(*this)->move_right(mode);
}
void AppState::input_move_word_left(SelectionMode mode) {
    LentComposerBuffer(*this)->move_word_left(mode);
}
void AppState::input_move_word_right(SelectionMode mode) {
    LentComposerBuffer(*this)->move_word_right(mode);
}
void AppState::input_move_to_line_start(SelectionMode mode) {
    LentComposerBuffer(*this)->move_to_line_start(mode);
}
void AppState::input_move_to_line_end(SelectionMode mode) {
    LentComposerBuffer(*this)->move_to_line_end(mode);
}
void AppState::input_move_up(SelectionMode mode) {
    LentComposerBuffer(*this)->move_up(mode);
}
void AppState::input_move_down(SelectionMode mode) {
    LentComposerBuffer(*this)->move_down(mode);
}
void AppState::input_set_cursor(std::size_t offset, SelectionMode mode) {
    LentComposerBuffer(*this)->set_cursor(offset, mode);
}

void AppState::input_insert(std::string_view text) {
    LentComposerBuffer(*this)->insert(text);
}
void AppState::input_delete_backward() {
    LentComposerBuffer(*this)->delete_backward();
}
void AppState::input_delete_forward() {
    LentComposerBuffer(*this)->delete_forward();
}
void AppState::input_delete_word_backward() {
    LentComposerBuffer(*this)->delete_word_backward();
}

// Deletes from the start of the whole text up to the cursor, across line breaks, unlike the
// buffer's delete_to_line_start. A selection is not deleted as such: with 3..5 selected and the
// cursor at 5, bytes 0..5 go.
void AppState::input_delete_to_start() {
    LentComposerBuffer composer(*this);
    EditBuffer& buffer = composer.buffer();
    std::size_t cursor = floor_char_boundary(buffer.text, std::min(buffer.cursor(), buffer.text.size()));
    // Returning here leaves the undo and redo stacks untouched when there is nothing to delete.
    if (cursor == 0)
        return;
    buffer.selection_start = 0;
    buffer.selection_end = cursor;
    // The snapshot copies the current text, so it has to come before replace_range.
    buffer.push_undo();
    buffer.replace_range(0, cursor, "", Composition::Finished);
    buffer.collapse_at(0);
}

void AppState::input_undo() {
    LentComposerBuffer(*this)->undo();
}
void AppState::input_redo() {
    LentComposerBuffer(*this)->redo();
}
void AppState::push_input_undo() {
    LentComposerBuffer(*this)->push_undo();
}

// Reads the fields directly because a loan needs a mutable AppState. Raising the end to at least
// the start makes a reversed range yield an empty string instead of an underflowing length.
std::string AppState::input_selected_text() const {
    std::size_t from = floor_char_boundary(input, std::min(input_selection_start, input.size()));
    std::size_t to = std::max(from, floor_char_boundary(input, std::min(input_selection_end, input.size())));
    return input.substr(from, to - from);
}

// Also ends a running composition, but keeps the undo history.
void AppState::input_caret_to_end() {
    input_selection_start = input.size();
    input_selection_end = input.size();
    input_cursor_at_start = false;
    input_marked_range.reset();
}

// Dropping both stacks means undo cannot bring back the text that was replaced. The caret is
// placed after the assignment because it is taken from the new size.
void AppState::set_input(std::string text) {
    input = std::move(text);
    input_caret_to_end();
    input_undo_stack.clear();
    input_redo_stack.clear();
}

void AppState::clear_input() {
    set_input(std::string());
}

}  // namespace vantorel_core
