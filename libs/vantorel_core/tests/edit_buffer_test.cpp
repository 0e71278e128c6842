/*
 * Checks the editing model of a text field: a UTF-8 text, a selection in byte offsets, the range
 * of an unfinished input method composition, and stacks of undo and redo snapshots. Moves either
 * collapse the selection or extend it from its fixed end. Edits record the old text and cursor
 * before they change anything, and a newly recorded snapshot empties the redo stack. Offsets must
 * stay on character boundaries, so many cases use Korean text, accents or emoji, where bytes and
 * characters differ. The helpers at the top build a buffer in a given state and read its selection
 * back.
 */
#include "vantorel_core/state/edit_buffer.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace vantorel_core {
namespace {

using Mode = SelectionMode;

// The cursor is a byte offset and has to lie on a character boundary. The undo stack is still
// empty, so tests can count the snapshots of their own edits.
EditBuffer buffer_at(std::string text, std::size_t cursor) {
    EditBuffer buffer = EditBuffer::with_text(std::move(text));
    buffer.collapse_at(cursor);
    return buffer;
}

// Writes the fields directly, without the clamping that set_cursor does, so callers pass start <=
// end on character boundaries. cursor_at_start decides which end moves when the selection is
// extended.
EditBuffer buffer_selecting(std::string text, std::size_t start, std::size_t end, bool cursor_at_start) {
    EditBuffer buffer = EditBuffer::with_text(std::move(text));
    buffer.selection_start = start;
    buffer.selection_end = end;
    buffer.cursor_at_start = cursor_at_start;
    return buffer;
}

// Bundles the three fields so that one comparison covers the range and the end the cursor is on.
// An empty selection is expected with cursor_at_start false.
struct Selection {
    std::size_t start;
    std::size_t end;
    bool cursor_at_start;
    bool operator==(const Selection&) const = default;
};
Selection selection_of(const EditBuffer& buffer) {
    return {buffer.selection_start, buffer.selection_end, buffer.cursor_at_start};
}
// GoogleTest finds this through the type's namespace and prints a failed selection as "[1, 2,
// cursor at start]" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Selection& s) {
    return out << "[" << s.start << ", " << s.end << (s.cursor_at_start ? ", cursor at start]" : "]");
}

TEST(EditBuffer, WithTextCollapsesAtTheEnd) {
    EditBuffer buffer = EditBuffer::with_text("한글");
    // Each of the two Korean characters takes three bytes in UTF-8.
    EXPECT_EQ(selection_of(buffer), (Selection{6, 6, false}));
    EXPECT_TRUE(buffer.undo_stack.empty());
    EXPECT_FALSE(buffer.marked_range);
}

TEST(EditBuffer, HorizontalMovesFollowThePlacementRule) {
    EditBuffer buffer = buffer_at("abc", 2);
    buffer.move_left(Mode::Extend);
    EXPECT_EQ(selection_of(buffer), (Selection{1, 2, true}));
    // Collapsing a selection goes to its edge and takes no further step: from [1, 2] the cursor
    // lands on 1, not on 0.
    buffer.move_left(Mode::Collapse);
    EXPECT_EQ(selection_of(buffer), (Selection{1, 1, false}));

    buffer = buffer_selecting("abc", 1, 3, true);
    // The cursor stands at 1, but a collapse to the right goes to the far edge 3, not one
    // character on to 2.
    buffer.move_right(Mode::Collapse);
    EXPECT_EQ(selection_of(buffer), (Selection{3, 3, false}));

    // Extending back onto the anchor leaves an empty selection with the cursor at its end.
    buffer = buffer_at("abc", 1);
    buffer.move_right(Mode::Extend);
    buffer.move_left(Mode::Extend);
    EXPECT_EQ(selection_of(buffer), (Selection{1, 1, false}));

    // At either end of the text a move has nowhere to go and leaves the cursor where it is.
    buffer = buffer_at("abc", 0);
    buffer.move_left(Mode::Collapse);
    EXPECT_EQ(buffer.cursor(), 0u);
    buffer = buffer_at("abc", 3);
    buffer.move_right(Mode::Collapse);
    EXPECT_EQ(buffer.cursor(), 3u);
}

TEST(EditBuffer, HorizontalMovesStepOverWholeCharacters) {
    const std::string text = "a한😀b";  // offsets 0, 1, 4, 8, 9
    EditBuffer buffer = buffer_at(text, 0);
    std::vector<std::size_t> right_stops;
    // There are four characters, so the fifth move shows that the cursor stays at the end.
    for (int i = 0; i < 5; ++i) {
        buffer.move_right(Mode::Collapse);
        right_stops.push_back(buffer.cursor());
    }
    EXPECT_EQ(right_stops, (std::vector<std::size_t>{1, 4, 8, 9, 9}));
    std::vector<std::size_t> left_stops;
    for (int i = 0; i < 5; ++i) {
        buffer.move_left(Mode::Collapse);
        left_stops.push_back(buffer.cursor());
    }
    EXPECT_EQ(left_stops, (std::vector<std::size_t>{8, 4, 1, 0, 0}));
}

TEST(EditBuffer, WordMoves) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t cursor;
        std::function<void(EditBuffer&)> move;
        std::size_t expected;
    };
    const auto left = [](EditBuffer& b) { b.move_word_left(Mode::Collapse); };
    const auto right = [](EditBuffer& b) { b.move_word_right(Mode::Collapse); };
    // A word move first passes the white space next to the cursor and then the word behind it. In
    // "foo bar  " it goes left from 9 to 7 over the spaces and on to 4 over "bar"; in "  foo bar"
    // it goes right from 0 to 2 and on to 5. White space means the Unicode property, so a no-break
    // space (2 bytes) and an ideographic space (3 bytes) separate words, while a zero-width space
    // does not.
    const Case cases[] = {
        {"left over trailing spaces", "foo bar  ", 9, left, 4},
        {"left from a word start", "foo bar  ", 4, left, 0},
        {"left at the start", "foo bar  ", 0, left, 0},
        {"left from inside a word", "foo barbaz", 7, left, 4},
        {"left over all white space", "   ", 3, left, 0},
        {"right over leading spaces", "  foo bar", 0, right, 5},
        {"right at the end", "foo", 3, right, 3},
        {"right from inside a word", "foo bar", 1, right, 3},
        {"no-break space separates", "a\u00A0bc", 4, left, 3},
        {"ideographic space separates", "한\u3000글자", 12, left, 6},
        {"ideographic space on the right", "한\u3000글자 x", 0, right, 3},
        {"underscore and punctuation are word characters", "x foo_bar.baz!", 14, left, 2},
        {"tabs and line feeds are white space", "a\t\nb", 4, left, 3},
        {"zero-width space is a word character", "a\u200Bb", 5, left, 0},
    };
    for (const Case& c : cases) {
        EditBuffer buffer = buffer_at(c.text, c.cursor);
        c.move(buffer);
        EXPECT_EQ(buffer.cursor(), c.expected) << c.name;
    }
}

TEST(EditBuffer, WordLeftStartsFromTheCursorEvenWithASelection) {
    EditBuffer buffer = buffer_selecting("foo bar baz", 4, 11, false);
    // The word is measured from the cursor at 11, back to the start of "baz" at 8. The anchor at 4
    // keeps its place.
    buffer.move_word_left(Mode::Extend);
    EXPECT_EQ(selection_of(buffer), (Selection{4, 8, false}));
}

TEST(EditBuffer, LineStartAndEnd) {
    EditBuffer buffer = buffer_at("ab\ncd\nef", 4);
    // The middle line covers offsets 3 to 5, and its line feed is at 5. A line's end is the place
    // before the line feed, so the next move stops there.
    buffer.move_to_line_start(Mode::Extend);
    EXPECT_EQ(selection_of(buffer), (Selection{3, 4, true}));
    buffer.move_to_line_end(Mode::Collapse);
    EXPECT_EQ(buffer.cursor(), 5u);
    buffer.set_cursor(8, Mode::Collapse);
    buffer.move_to_line_end(Mode::Collapse);
    EXPECT_EQ(buffer.cursor(), 8u);
    // Offset 2 lies right before the first line feed and still belongs to the first line, which
    // starts at 0.
    buffer.set_cursor(2, Mode::Collapse);
    buffer.move_to_line_start(Mode::Collapse);
    EXPECT_EQ(buffer.cursor(), 0u);
}

TEST(EditBuffer, VerticalMovesKeepTheCharacterColumn) {
    const std::string text = "h\u00E9llo\nab";  // é is two bytes; the line feed is at offset 6
    EditBuffer buffer = buffer_at(text, 4);     // after the first l: column 3
    // Column 3 does not exist in "ab", so the cursor stops at the end of that line. The column is
    // worked out anew from the cursor for each move and not remembered, which is why going back up
    // gives column 2 and not 3.
    buffer.move_down(Mode::Collapse);
    EXPECT_EQ(buffer.cursor(), text.size());
    buffer.move_up(Mode::Collapse);
    EXPECT_EQ(buffer.cursor(), 3u);  // column 2, just after é

    buffer = buffer_at("abc\ndef\nghi", 9);  // column 1 of the last line
    // The lines start at 0, 4 and 8, so column 1 is offset 9, then 5, then 1.
    buffer.move_up(Mode::Collapse);
    EXPECT_EQ(buffer.cursor(), 5u);
    buffer.move_up(Mode::Collapse);
    EXPECT_EQ(buffer.cursor(), 1u);
    buffer.move_down(Mode::Collapse);
    buffer.move_down(Mode::Collapse);
    EXPECT_EQ(buffer.cursor(), 9u);

    // An empty line in between shortens the column for the moves after it.
    buffer = buffer_at("abc\n\nabc", 2);
    buffer.move_down(Mode::Collapse);
    EXPECT_EQ(buffer.cursor(), 4u);
    buffer.move_down(Mode::Collapse);
    EXPECT_EQ(buffer.cursor(), 5u);
}

TEST(EditBuffer, VerticalMovesAtTheEdges) {
    EditBuffer buffer = buffer_at("abc\ndef", 2);
    // With no line above, up goes to the start of the text, and with no line below, down goes to
    // its end.
    buffer.move_up(Mode::Extend);
    EXPECT_EQ(selection_of(buffer), (Selection{0, 2, true}));
    buffer = buffer_at("abc\ndef", 5);
    buffer.move_down(Mode::Collapse);
    EXPECT_EQ(buffer.cursor(), 7u);
    // The text after a final line feed is an empty last line, and the cursor can stand on it at
    // offset 4.
    buffer = buffer_at("abc\n", 1);
    buffer.move_down(Mode::Collapse);
    EXPECT_EQ(buffer.cursor(), 4u);
}

TEST(EditBuffer, SetCursorClampsToTheTextAndToCharacters) {
    EditBuffer buffer = buffer_at("a한", 0);
    // 한 takes bytes 1 to 3, so the text ends at 4. A cursor left between those bytes would let the
    // next edit cut the character apart.
    buffer.set_cursor(99, Mode::Collapse);
    EXPECT_EQ(buffer.cursor(), 4u);
    buffer.set_cursor(2, Mode::Extend);  // inside 한: moved back onto its start
    EXPECT_EQ(selection_of(buffer), (Selection{1, 4, true}));
}

TEST(EditBuffer, MovesEndTheComposition) {
    EditBuffer buffer = buffer_at("abc", 1);
    const std::vector<std::function<void(EditBuffer&)>> moves = {
        [](EditBuffer& b) { b.move_left(Mode::Collapse); },
        [](EditBuffer& b) { b.move_right(Mode::Extend); },
        [](EditBuffer& b) { b.move_word_left(Mode::Collapse); },
        [](EditBuffer& b) { b.move_word_right(Mode::Collapse); },
        [](EditBuffer& b) { b.move_to_line_start(Mode::Collapse); },
        [](EditBuffer& b) { b.move_to_line_end(Mode::Collapse); },
        [](EditBuffer& b) { b.move_up(Mode::Collapse); },
        [](EditBuffer& b) { b.move_down(Mode::Collapse); },
        [](EditBuffer& b) { b.set_cursor(0, Mode::Collapse); },
    };
    for (std::size_t i = 0; i < moves.size(); ++i) {
        // Marked anew each time because the move before has cleared it. The buffer is carried
        // along, so each move starts where the last one ended.
        buffer.marked_range = ByteRange{0, 1};
        moves[i](buffer);
        EXPECT_FALSE(buffer.marked_range) << "move " << i;
    }
}

TEST(EditBuffer, ReplaceRangeClampsAndMarks) {
    EditBuffer buffer = EditBuffer::with_text("0123456789");
    // An end before the start is raised to the start, so nothing is removed and "x" goes in at 5.
    // The selection stays at 10 although the text is now 11 bytes long: placing the cursor is up
    // to the caller.
    buffer.replace_range(5, 2, "x", Composition::Finished);
    EXPECT_EQ(buffer.text, "01234x56789");
    EXPECT_FALSE(buffer.marked_range);
    EXPECT_EQ(selection_of(buffer), (Selection{10, 10, false}));  // the selection is left alone

    buffer = EditBuffer::with_text("ab");
    buffer.replace_range(1, 1, "한", Composition::Composing);
    // The mark covers the bytes just put in, 1 to 4, so the next composing step can replace
    // exactly those. An empty composing text leaves nothing to mark, and the mark goes away.
    EXPECT_EQ(buffer.text, "a한b");
    EXPECT_EQ(buffer.marked_range, (ByteRange{1, 4}));
    buffer.replace_range(1, 4, "", Composition::Composing);
    EXPECT_EQ(buffer.text, "ab");
    EXPECT_FALSE(buffer.marked_range);

    // Both ends lie past the two bytes of text and are pulled back to 2, which makes this an
    // append.
    buffer.replace_range(7, 99, "z", Composition::Finished);
    EXPECT_EQ(buffer.text, "abz");
}

TEST(EditBuffer, InsertReplacesTheSelection) {
    EditBuffer buffer = buffer_selecting("hello world", 6, 11, true);
    // insert works on the selection and ends the composition, whatever was marked.
    buffer.marked_range = ByteRange{6, 11};
    buffer.insert("한글");
    EXPECT_EQ(buffer.text, "hello 한글");
    // The new text starts at 6 and takes six bytes, so the cursor ends at 12.
    EXPECT_EQ(selection_of(buffer), (Selection{12, 12, false}));
    EXPECT_FALSE(buffer.marked_range);
    ASSERT_EQ(buffer.undo_stack.size(), 1u);
    // The snapshot stores the cursor, which was at the start of the selection, and not the
    // selection itself.
    EXPECT_EQ(buffer.undo_stack.back(), (EditSnapshot{"hello world", 6}));
}

TEST(EditBuffer, Deletes) {
    struct Case {
        const char* name;
        EditBuffer before;
        std::function<void(EditBuffer&)> edit;
        std::string text;
        std::size_t cursor;
    };
    const auto backward = [](EditBuffer& b) { b.delete_backward(); };
    const auto forward = [](EditBuffer& b) { b.delete_forward(); };
    const auto word = [](EditBuffer& b) { b.delete_word_backward(); };
    const auto to_line_start = [](EditBuffer& b) { b.delete_to_line_start(); };
    // With a selection, both single-character deletes remove just the selected text. Without one
    // they remove a whole character, three bytes for 한 and four for the emoji. The word delete
    // uses the same limits as the move to the left, so from inside "barbaz" it takes "bar" and
    // leaves "baz". The line delete stops after the line feed and so leaves it in place.
    const Case cases[] = {
        {"backward over a multi-byte character", buffer_at("a한b", 4), backward, "ab", 1},
        {"forward over a multi-byte character", buffer_at("a😀b", 1), forward, "ab", 1},
        {"backward deletes the selection", buffer_selecting("abcd", 1, 3, true), backward, "ad", 1},
        {"forward deletes the selection", buffer_selecting("abcd", 1, 3, false), forward, "ad", 1},
        {"word backward", buffer_at("foo bar  ", 9), word, "foo ", 4},
        {"word backward from inside a word", buffer_at("foo barbaz", 7), word, "foo baz", 4},
        {"to line start", buffer_at("ab\ncd", 5), to_line_start, "ab\n", 3},
        {"to line start on the first line", buffer_at("abc", 2), to_line_start, "c", 0},
    };
    for (const Case& c : cases) {
        EditBuffer buffer = c.before;
        c.edit(buffer);
        EXPECT_EQ(buffer.text, c.text) << c.name;
        EXPECT_EQ(selection_of(buffer), (Selection{c.cursor, c.cursor, false})) << c.name;
        // One key press must be one undo step, whether it removes a character, a word or a
        // selection.
        EXPECT_EQ(buffer.undo_stack.size(), 1u) << c.name;
    }
}

TEST(EditBuffer, DeletesWithNothingToDeleteChangeNothing) {
    struct Case {
        const char* name;
        EditBuffer before;
        std::function<void(EditBuffer&)> edit;
    };
    // At the start of a line there is nothing to delete up to, and the line feed before it stays,
    // so this command does not join lines.
    const Case cases[] = {
        {"backward at 0", buffer_at("abc", 0), [](EditBuffer& b) { b.delete_backward(); }},
        {"forward at the end", buffer_at("abc", 3), [](EditBuffer& b) { b.delete_forward(); }},
        {"word backward at 0", buffer_at("abc", 0), [](EditBuffer& b) { b.delete_word_backward(); }},
        {"to line start after a line feed", buffer_at("ab\ncd", 3),
         [](EditBuffer& b) { b.delete_to_line_start(); }},
    };
    for (const Case& c : cases) {
        EditBuffer buffer = c.before;
        // A planted redo entry shows whether the edit touched the history. A delete that does
        // nothing must not cost the user the redo steps, nor add an undo step that changes
        // nothing.
        buffer.redo_stack.push_back({"later", 0});
        c.edit(buffer);
        EXPECT_EQ(buffer.text, c.before.text) << c.name;
        EXPECT_EQ(selection_of(buffer), selection_of(c.before)) << c.name;
        EXPECT_TRUE(buffer.undo_stack.empty()) << c.name;
        EXPECT_EQ(buffer.redo_stack.size(), 1u) << c.name;
    }
}

TEST(EditBuffer, UndoKeepsTheNewest300Snapshots) {
    EditBuffer buffer = EditBuffer::with_text("");
    for (int i = 0; i < 301; ++i)
        buffer.insert("x");
    // The 301 inserts record the texts of 0 to 300 letters, one more than the stack holds, and the
    // oldest is dropped.
    EXPECT_EQ(buffer.undo_stack.size(), kMaxUndoSnapshots);
    EXPECT_EQ(buffer.undo_stack.front().text, "x");  // the empty text before the first edit is gone
    while (!buffer.undo_stack.empty())
        buffer.undo();
    // Undoing 300 times from 301 letters leaves one. Each undo puts the state it leaves on the
    // redo stack, so that one fills up as far as the undo stack was.
    EXPECT_EQ(buffer.text, "x");
    EXPECT_EQ(buffer.redo_stack.size(), kMaxUndoSnapshots);
}

TEST(EditBuffer, PushUndoSkipsAnUnchangedText) {
    EditBuffer buffer = buffer_at("abc", 1);
    buffer.redo_stack.push_back({"later", 0});
    buffer.push_undo();
    // Moving the cursor does not make a new state. The second push finds the same text on top and
    // records nothing, so the snapshot keeps cursor 1.
    buffer.collapse_at(2);
    buffer.push_undo();
    EXPECT_EQ(buffer.undo_stack.size(), 1u);
    EXPECT_EQ(buffer.undo_stack.back(), (EditSnapshot{"abc", 1}));
    EXPECT_TRUE(buffer.redo_stack.empty());  // emptied by the first, recorded snapshot only

    // A skipped push must leave the redo stack alone as well.
    buffer.redo_stack.push_back({"later", 0});
    buffer.push_undo();
    EXPECT_EQ(buffer.redo_stack.size(), 1u);
}

TEST(EditBuffer, UndoAndRedo) {
    EditBuffer buffer = buffer_at("abc", 3);
    buffer.insert("d");
    buffer.set_cursor(1, Mode::Collapse);
    // Removes the "a" before the cursor, which ends at 0. The undo stack now holds "abc" with
    // cursor 3 and, on top, "abcd" with cursor 1.
    buffer.delete_backward();
    ASSERT_EQ(buffer.text, "bcd");

    // Undo replaces the whole text, so a marked range would point into a text that is gone.
    buffer.marked_range = ByteRange{0, 1};
    buffer.undo();
    EXPECT_EQ(buffer.text, "abcd");
    EXPECT_EQ(selection_of(buffer), (Selection{1, 1, false}));
    EXPECT_FALSE(buffer.marked_range);
    buffer.undo();
    EXPECT_EQ(buffer.text, "abc");
    EXPECT_EQ(buffer.cursor(), 3u);
    buffer.undo();  // empty stack: nothing
    EXPECT_EQ(buffer.text, "abc");
    // The undo on the empty stack added no entry here; the two are "bcd" and, on top, "abcd".
    ASSERT_EQ(buffer.redo_stack.size(), 2u);

    buffer.redo();  // the cursor is where it stood when that state was undone
    EXPECT_EQ(buffer.text, "abcd");
    EXPECT_EQ(buffer.cursor(), 1u);
    buffer.redo();
    EXPECT_EQ(buffer.text, "bcd");
    EXPECT_EQ(buffer.cursor(), 0u);
    buffer.redo();  // empty stack: nothing
    EXPECT_EQ(buffer.text, "bcd");
    // Each redo gives its snapshot back to the undo stack, so the same steps can be undone again.
    EXPECT_EQ(buffer.undo_stack.size(), 2u);

    // A new edit after an undo drops the redo history.
    buffer.undo();
    buffer.insert("z");
    EXPECT_TRUE(buffer.redo_stack.empty());
}

TEST(EditBuffer, RedoKeepsTheRemainingRedoEntries) {
    EditBuffer buffer = buffer_at("", 0);
    buffer.insert("a");
    buffer.insert("b");
    buffer.undo();
    buffer.undo();
    // Redo has to save the current text for undo without emptying the redo stack as a new edit
    // does, or "ab" could not be reached any more.
    buffer.redo();
    EXPECT_EQ(buffer.text, "a");
    EXPECT_EQ(buffer.redo_stack.size(), 1u);
}

TEST(EditBuffer, UndoClampsTheSnapshotCursor) {
    EditBuffer buffer = EditBuffer::with_text("ab");
    // Cursor 5 lies beyond the one-byte text of the snapshot and is pulled back to its end.
    buffer.undo_stack.push_back({"x", 5});
    buffer.undo();
    EXPECT_EQ(buffer.text, "x");
    EXPECT_EQ(buffer.cursor(), 1u);
}

TEST(EditBuffer, SelectedText) {
    // The offsets count bytes, so 1 to 4 is exactly the one Korean character.
    EXPECT_EQ(buffer_selecting("a한b", 1, 4, false).selected_text(), "한");
    EXPECT_EQ(buffer_at("abc", 1).selected_text(), "");
}

TEST(EditBuffer, ColumnOffsetStopsAtTheLineEnd) {
    // The middle line runs from 2 to its line feed at 10. Two characters of three bytes put column
    // 2 at 8, and column 9 is more than the line's four characters, so the result is the line end
    // and never a place in the next line.
    const std::string text = "x\n한글ab\ny";
    EXPECT_EQ(column_offset(text, 2, 10, 0), 2u);
    EXPECT_EQ(column_offset(text, 2, 10, 2), 8u);
    EXPECT_EQ(column_offset(text, 2, 10, 9), 10u);
}

}  // namespace
}  // namespace vantorel_core
