/*
 * Implements text editing on UTF-8 strings: free functions find word, line and column positions,
 * and EditBuffer builds its operations on them. Cursor moves compute a byte offset and hand it to
 * place_cursor, which updates the selection and ends any composition. Insertions and deletions
 * take a snapshot of the text first, then replace the range and collapse the selection. Undo and
 * redo exchange whole texts between two stacks. Offsets count bytes, while columns count
 * characters.
 */
#include "vantorel_core/state/edit_buffer.hpp"

#include <algorithm>

#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel_core {
namespace {

// Offsets that come in are clamped to the text and moved back onto a character boundary, so no
// operation can split a multi-byte character.
std::size_t clamp_offset(std::string_view text, std::size_t offset) {
    return floor_char_boundary(text, std::min(offset, text.size()));
}

// The offset must lie before the end of the text; the loops below check that before each call.
bool white_space_at(std::string_view text, std::size_t offset) {
    return is_white_space(decode_char_at(text, offset).code_point);
}

bool is_continuation_byte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Columns count characters by their lead bytes; no decoding is needed.
std::size_t column_of(std::string_view text, std::size_t line_start, std::size_t offset) {
    // Needs line_start <= offset, since the two form an iterator range. In "éa" offset 3 is column
    // 2, as the second byte of "é" is not counted.
    return static_cast<std::size_t>(std::count_if(text.begin() + static_cast<std::ptrdiff_t>(line_start),
                                                  text.begin() + static_cast<std::ptrdiff_t>(offset),
                                                  [](char byte) { return !is_continuation_byte(byte); }));
}

}  // namespace

// Skips white space backwards, then the run of other characters before it, so punctuation counts
// as part of a word. In "ab cd  " offset 7 first goes back to 5 and then to 3.
std::size_t prev_word_start(std::string_view text, std::size_t offset) {
    std::size_t at = clamp_offset(text, offset);
    while (at > 0) {
        std::size_t before = prev_char_boundary(text, at);
        if (!white_space_at(text, before))
            break;
        at = before;
    }
    while (at > 0) {
        std::size_t before = prev_char_boundary(text, at);
        if (white_space_at(text, before))
            return at;
        at = before;
    }
    return 0;
}

// Stops at the end of a word, not at the start of the next: in "ab cd" offset 2 skips the space to
// 3 and ends at 5.
std::size_t next_word_end(std::string_view text, std::size_t offset) {
    std::size_t at = clamp_offset(text, offset);
    while (at < text.size() && white_space_at(text, at))
        at = next_char_boundary(text, at);
    while (at < text.size() && !white_space_at(text, at))
        at = next_char_boundary(text, at);
    return at;
}

std::size_t line_start_of(std::string_view text, std::size_t offset) {
    std::size_t at = std::min(offset, text.size());
    // Without this return, at - 1 would wrap around and the search would cover the whole text.
    if (at == 0)
        return 0;
    // The search starts one byte back because a newline at the offset itself ends this line. In
    // "ab\ncd" offset 2 gives 0 and offset 3 gives 3.
    std::size_t newline = text.rfind('\n', at - 1);
    return newline == std::string_view::npos ? 0 : newline + 1;
}

std::size_t line_end_of(std::string_view text, std::size_t offset) {
    std::size_t newline = text.find('\n', std::min(offset, text.size()));
    return newline == std::string_view::npos ? text.size() : newline;
}

// Steps over whole characters and stops at line_end, so a column beyond a short line lands on its
// end. The start must be a character boundary for the count to be right.
std::size_t column_offset(std::string_view text, std::size_t line_start, std::size_t line_end,
                          std::size_t column) {
    line_end = std::min(line_end, text.size());
    std::size_t at = std::min(line_start, line_end);
    while (column > 0 && at < line_end) {
        ++at;
        while (at < line_end && is_continuation_byte(text[at]))
            ++at;
        --column;
    }
    return at;
}

// The column is measured afresh on each call and not remembered across moves; offset_line_below
// does the same. On the first line the result is the start of the text.
std::size_t offset_line_above(std::string_view text, std::size_t offset) {
    std::size_t at = clamp_offset(text, offset);
    std::size_t line_start = line_start_of(text, at);
    if (line_start == 0)
        return 0;
    std::size_t column = column_of(text, line_start, at);
    // This is the offset of the newline that closes the line above, and so that line's end.
    std::size_t above_end = line_start - 1;
    return column_offset(text, line_start_of(text, above_end), above_end, column);
}

std::size_t offset_line_below(std::string_view text, std::size_t offset) {
    std::size_t at = clamp_offset(text, offset);
    std::size_t line_end = line_end_of(text, at);
    // No newline follows, so this is the last line and the cursor goes to the end of the text.
    // Otherwise, in "abcd\nx\nefgh" offset 3 goes to 6, the end of "x", and from there to 8.
    if (line_end == text.size())
        return text.size();
    std::size_t column = column_of(text, line_start_of(text, at), at);
    std::size_t below_start = line_end + 1;
    return column_offset(text, below_start, line_end_of(text, below_start), column);
}

void push_undo_snapshot(SnapshotStack& undo_stack, SnapshotStack& redo_stack, std::string_view text,
                        std::size_t cursor) {
    // An edit that changed nothing since the newest snapshot must not cost an undo step.
    if (!undo_stack.empty() && undo_stack.back().text == text)
        return;
    undo_stack.push_back(EditSnapshot{std::string(text), cursor});
    while (undo_stack.size() > kMaxUndoSnapshots)
        undo_stack.pop_front();
    // The newest snapshot stays even if it alone exceeds the byte limit, so an edit of a very
    // large text can still be undone.
    while (undo_stack.size() > 1 && undo_stack.stored_bytes() > kMaxUndoBytes)
        undo_stack.pop_front();
    // The redo states belong to the text before this new edit, and redoing one would overwrite the
    // edit.
    redo_stack.clear();
}

std::optional<ByteRange> replace_text_range(std::string& text, std::size_t start, std::size_t end,
                                            std::string_view new_text, Composition composition) {
    std::size_t from = clamp_offset(text, start);
    // An end before the start becomes an empty range, which turns the replacement into an
    // insertion at the start.
    std::size_t to = std::max(from, clamp_offset(text, end));
    text.replace(from, to - from, new_text);
    // Empty composing text leaves nothing to mark, so the composition ends.
    if (composition == Composition::Composing && !new_text.empty())
        return ByteRange{from, from + new_text.size()};
    return std::nullopt;
}

// Takes no snapshot, so undo cannot go back to a state before the given text.
EditBuffer EditBuffer::with_text(std::string text) {
    EditBuffer buffer;
    buffer.text = std::move(text);
    buffer.collapse_at(buffer.text.size());
    return buffer;
}

void EditBuffer::collapse_at(std::size_t offset) {
    selection_start = offset;
    selection_end = offset;
    cursor_at_start = false;
}

std::string EditBuffer::selected_text() const {
    std::size_t from = clamp_offset(text, selection_start);
    std::size_t to = std::max(from, clamp_offset(text, selection_end));
    return text.substr(from, to - from);
}

void EditBuffer::place_cursor(std::size_t position, SelectionMode mode) {
    if (mode == SelectionMode::Extend) {
        // The anchor has to be read before the selection fields change. With the anchor at 5,
        // position 2 selects 2..5 with the cursor at the start, and position 8 then selects 5..8.
        std::size_t fixed = anchor();
        selection_start = std::min(position, fixed);
        selection_end = std::max(position, fixed);
        cursor_at_start = position < fixed;
    } else {
        collapse_at(position);
    }
    marked_range.reset();
}

// A plain move with a selection only collapses it: from 2..5, left goes to 2 and move_right goes
// to 5.
void EditBuffer::move_left(SelectionMode mode) {
    if (mode == SelectionMode::Extend || selection_empty()) {
        place_cursor(prev_char_boundary(text, clamp_offset(text, cursor())), mode);
    } else {
        place_cursor(selection_start, mode);
    }
}

void EditBuffer::move_right(SelectionMode mode) {
    if (mode == SelectionMode::Extend || selection_empty()) {
        place_cursor(next_char_boundary(text, clamp_offset(text, cursor())), mode);
    } else {
        place_cursor(selection_end, mode);
    }
}

// Word, line and vertical moves start from the cursor even when text is selected, without
// collapsing to an edge first.
void EditBuffer::move_word_left(SelectionMode mode) {
    place_cursor(prev_word_start(text, cursor()), mode);
}
void EditBuffer::move_word_right(SelectionMode mode) {
    place_cursor(next_word_end(text, cursor()), mode);
}
void EditBuffer::move_to_line_start(SelectionMode mode) {
    place_cursor(line_start_of(text, cursor()), mode);
}
void EditBuffer::move_to_line_end(SelectionMode mode) {
    place_cursor(line_end_of(text, cursor()), mode);
}
void EditBuffer::move_up(SelectionMode mode) {
    place_cursor(offset_line_above(text, cursor()), mode);
}
void EditBuffer::move_down(SelectionMode mode) {
    place_cursor(offset_line_below(text, cursor()), mode);
}
void EditBuffer::set_cursor(std::size_t offset, SelectionMode mode) {
    place_cursor(clamp_offset(text, offset), mode);
}

void EditBuffer::push_undo() {
    push_undo_snapshot(undo_stack, redo_stack, text, cursor());
}

// Changes only the text and the marked range; the caller must take the snapshot before and set the
// selection after.
void EditBuffer::replace_range(std::size_t start, std::size_t end, std::string_view new_text,
                               Composition composition) {
    marked_range = replace_text_range(text, start, end, new_text, composition);
}

void EditBuffer::insert(std::string_view new_text) {
    std::size_t old_start = selection_start;
    push_undo();
    replace_range(selection_start, selection_end, new_text, Composition::Finished);
    // The bound covers a selection start that lay beyond the text, where the insertion was clamped
    // to the end.
    collapse_at(std::min(text.size(), old_start + new_text.size()));
}

void EditBuffer::delete_range(std::size_t start, std::size_t end) {
    // An empty range returns before push_undo, so a deletion with nothing to remove leaves the
    // history as it was.
    if (start >= end)
        return;
    selection_start = start;
    selection_end = end;
    push_undo();
    replace_range(selection_start, selection_end, "", Composition::Finished);
    collapse_at(std::min(text.size(), selection_start));
}

void EditBuffer::delete_backward() {
    if (!selection_empty())
        return delete_range(selection_start, selection_end);
    std::size_t at = clamp_offset(text, cursor());
    delete_range(prev_char_boundary(text, at), at);
}

void EditBuffer::delete_forward() {
    if (!selection_empty())
        return delete_range(selection_start, selection_end);
    std::size_t at = clamp_offset(text, cursor());
    delete_range(at, next_char_boundary(text, at));
}

// White space between the word and the cursor goes too: "ab cd  " with the cursor at 7 becomes "ab
// ".
void EditBuffer::delete_word_backward() {
    if (!selection_empty())
        return delete_range(selection_start, selection_end);
    std::size_t at = clamp_offset(text, cursor());
    delete_range(prev_word_start(text, at), at);
}

void EditBuffer::delete_to_line_start() {
    if (!selection_empty())
        return delete_range(selection_start, selection_end);
    std::size_t at = clamp_offset(text, cursor());
    // At a line start nothing is deleted: this never joins two lines.
    delete_range(line_start_of(text, at), at);
}

void EditBuffer::undo() {
    if (undo_stack.empty())
        return;
    EditSnapshot snapshot = undo_stack.pop_back();
    // Pushed directly, since push_undo would clear the redo stack being filled here.
    redo_stack.push_back(EditSnapshot{std::move(text), cursor()});
    text = std::move(snapshot.text);
    // A snapshot holds a cursor but no selection, so the result is a bare caret.
    collapse_at(std::min(snapshot.cursor, text.size()));
    marked_range.reset();
}

void EditBuffer::redo() {
    if (redo_stack.empty())
        return;
    EditSnapshot snapshot = redo_stack.pop_back();
    // Going through push_undo here would clear the remaining redo steps.
    undo_stack.push_back(EditSnapshot{std::move(text), cursor()});
    text = std::move(snapshot.text);
    collapse_at(std::min(snapshot.cursor, text.size()));
    marked_range.reset();
}

}  // namespace vantorel_core
