#pragma once
// The editable multi-line text of the file editor: a UTF-8 text with a selection, a cursor at one end of
// it, undo and redo stacks of snapshots (stored as edits), and the range an input method is still composing. Positions are
// byte offsets on character boundaries; offsets that come in are clamped to the text length. Lines are
// separated by "\n" alone; words are runs of characters outside the Unicode White_Space property.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "vantorel_core/state/snapshot_stack.hpp"

namespace vantorel_core {

// The undo stack keeps the newest snapshots only, and drops its oldest ones while the edits it stores hold
// more bytes than the second bound (a few huge pastes and deletes must not pin hundreds of megabytes).
inline constexpr std::size_t kMaxUndoSnapshots = 300;
inline constexpr std::size_t kMaxUndoBytes = 64 * 1024 * 1024;

struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;

    bool operator==(const ByteRange&) const = default;
};

// Whether a cursor move drags the selection along (Shift held) or collapses it.
enum class SelectionMode { Collapse, Extend };
// Whether replaced text stays marked as an input method's composition.
enum class Composition { Finished, Composing };

struct EditBuffer {
    std::optional<ByteRange> marked_range;
    std::string text;
    SnapshotStack undo_stack;  // oldest first, at most kMaxUndoSnapshots
    SnapshotStack redo_stack;  // oldest first
    std::size_t selection_start = 0;
    std::size_t selection_end = 0;
    bool cursor_at_start = false;

    // A buffer holding `text` with the cursor collapsed at its end, no history and no composition.
    static EditBuffer with_text(std::string text);

    std::size_t cursor() const { return cursor_at_start ? selection_start : selection_end; }
    std::size_t anchor() const { return cursor_at_start ? selection_end : selection_start; }
    bool selection_empty() const { return selection_start == selection_end; }
    void collapse_at(std::size_t offset);
    std::string selected_text() const;

    // Cursor moves; each ends any composition.
    void move_left(SelectionMode mode);
    void move_right(SelectionMode mode);
    void move_word_left(SelectionMode mode);
    void move_word_right(SelectionMode mode);
    void move_to_line_start(SelectionMode mode);
    void move_to_line_end(SelectionMode mode);
    void move_up(SelectionMode mode);
    void move_down(SelectionMode mode);
    void set_cursor(std::size_t offset, SelectionMode mode);

    // Edits.
    void push_undo();
    void replace_range(std::size_t start, std::size_t end, std::string_view new_text,
                       Composition composition);
    void insert(std::string_view new_text);
    void delete_backward();
    void delete_forward();
    void delete_word_backward();
    void delete_to_line_start();
    void undo();
    void redo();

  private:
    // Puts the cursor at `position`, keeping the old anchor when extending.
    void place_cursor(std::size_t position, SelectionMode mode);
    // Deletes [start, end) with one undo snapshot; nothing when the range is empty.
    void delete_range(std::size_t start, std::size_t end);
};

// Position helpers shared with the composer input, which repeats the buffer's operations on its own
// fields. Each takes any offset and clamps it to the text.

// From inside a word: that word's start; from after a word or trailing white space: the previous word's
// start.
std::size_t prev_word_start(std::string_view text, std::size_t offset);
// Skips white space, then word characters; the end of the next word or the text end.
std::size_t next_word_end(std::string_view text, std::size_t offset);
// The offset just after the last "\n" before `offset` (0 when there is none).
std::size_t line_start_of(std::string_view text, std::size_t offset);
// The offset of the first "\n" at or after `offset` (the text length when there is none).
std::size_t line_end_of(std::string_view text, std::size_t offset);
// The offset reached by stepping `column` characters forward from `line_start`, stopping at `line_end`.
std::size_t column_offset(std::string_view text, std::size_t line_start, std::size_t line_end,
                          std::size_t column);
// The same column on the line above (0 from the first line) / below (the text end from the last line),
// or that line's end when it is shorter.
std::size_t offset_line_above(std::string_view text, std::size_t offset);
std::size_t offset_line_below(std::string_view text, std::size_t offset);

// The undo step of an edit: records `text` and `cursor` unless the newest snapshot holds the same text,
// keeps the newest kMaxUndoSnapshots (fewer while their edits hold over kMaxUndoBytes) and empties the
// redo stack.
void push_undo_snapshot(SnapshotStack& undo_stack, SnapshotStack& redo_stack, std::string_view text,
                        std::size_t cursor);
// Replaces a byte range of `text` (a range given backwards becomes empty at its start) and gives the new
// composition range: the inserted bytes when composing and not empty, else none.
std::optional<ByteRange> replace_text_range(std::string& text, std::size_t start, std::size_t end,
                                            std::string_view new_text, Composition composition);

}  // namespace vantorel_core
