/*
 * Holds the message composer in AppState to the behaviour of EditBuffer. Both are reduced to the
 * same set of fields, so one sequence of operations can run on each and be compared after every
 * step. The remaining tests cover the composer itself: the undo limit, deleting to the start, and
 * replacing or clearing the text.
 */
#include <functional>

#include <gtest/gtest.h>

#include "vantorel_core/state/app_state.hpp"

namespace vantorel_core {
namespace {

// The common form of both types. A field added to the editing state has to be added here and in
// both fields_of overloads, or a difference in it goes unnoticed.
struct ComposerFields {
    std::string text;
    std::optional<ByteRange> marked_range;
    SnapshotStack undo_stack;
    SnapshotStack redo_stack;
    std::size_t selection_start;
    std::size_t selection_end;
    bool cursor_at_start;

    // The defaulted comparison covers all members, undo and redo stacks included, so histories
    // must agree as well as the visible text.
    bool operator==(const ComposerFields&) const = default;
};

// Values are listed in the order of ComposerFields' members, since aggregate initialisation goes
// by position; swapping the two selection ends would still compile.
ComposerFields fields_of(const EditBuffer& b) {
    return {b.text,          b.marked_range,   b.undo_stack, b.redo_stack, b.selection_start,
            b.selection_end, b.cursor_at_start};
}

ComposerFields fields_of(const AppState& s) {
    return {s.input,
            s.input_marked_range,
            s.input_undo_stack,
            s.input_redo_stack,
            s.input_selection_start,
            s.input_selection_end,
            s.input_cursor_at_start};
}

// A composer operation and the edit-buffer operation it stands for.
struct Step {
    const char* name;
    std::function<void(AppState&)> composer;
    std::function<void(EditBuffer&)> buffer;
};

// At namespace scope, so the lambdas below can use them without a capture.
const SelectionMode kExtend = SelectionMode::Extend;
const SelectionMode kCollapse = SelectionMode::Collapse;

// The composer keeps the editor's rules exactly: the same steps on the same start give the same fields.
TEST(Composer, RepeatsTheEditBufferStepForStep) {
    // The steps build on each other: each starts from the text, selection and history left by the
    // one before, so moving one changes what the later ones test. The inserted text has two-byte
    // letters, a line feed and a double space, and at 26 bytes it is far shorter than the cursor
    // position 999 used later.
    const Step steps[] = {
        {"insert", [](AppState& s) { s.input_insert("héllo wörld\nsecond  line"); },
         [](EditBuffer& b) { b.insert("héllo wörld\nsecond  line"); }},
        {"move_up", [](AppState& s) { s.input_move_up(kCollapse); },
         [](EditBuffer& b) { b.move_up(kCollapse); }},
        {"move_word_right extend", [](AppState& s) { s.input_move_word_right(kExtend); },
         [](EditBuffer& b) { b.move_word_right(kExtend); }},
        {"selected_text check", [](AppState&) {}, [](EditBuffer&) {}},
        {"delete_backward", [](AppState& s) { s.input_delete_backward(); },
         [](EditBuffer& b) { b.delete_backward(); }},
        {"move_down", [](AppState& s) { s.input_move_down(kCollapse); },
         [](EditBuffer& b) { b.move_down(kCollapse); }},
        {"move_word_left", [](AppState& s) { s.input_move_word_left(kCollapse); },
         [](EditBuffer& b) { b.move_word_left(kCollapse); }},
        {"delete_word_backward", [](AppState& s) { s.input_delete_word_backward(); },
         [](EditBuffer& b) { b.delete_word_backward(); }},
        {"move_to_line_start extend", [](AppState& s) { s.input_move_to_line_start(kExtend); },
         [](EditBuffer& b) { b.move_to_line_start(kExtend); }},
        {"move_left collapses", [](AppState& s) { s.input_move_left(kCollapse); },
         [](EditBuffer& b) { b.move_left(kCollapse); }},
        {"move_right", [](AppState& s) { s.input_move_right(kCollapse); },
         [](EditBuffer& b) { b.move_right(kCollapse); }},
        {"delete_forward", [](AppState& s) { s.input_delete_forward(); },
         [](EditBuffer& b) { b.delete_forward(); }},
        {"move_to_line_end", [](AppState& s) { s.input_move_to_line_end(kCollapse); },
         [](EditBuffer& b) { b.move_to_line_end(kCollapse); }},
        {"set_cursor beyond", [](AppState& s) { s.input_set_cursor(999, kExtend); },
         [](EditBuffer& b) { b.set_cursor(999, kExtend); }},
        {"undo", [](AppState& s) { s.input_undo(); }, [](EditBuffer& b) { b.undo(); }},
        {"undo", [](AppState& s) { s.input_undo(); }, [](EditBuffer& b) { b.undo(); }},
        {"redo", [](AppState& s) { s.input_redo(); }, [](EditBuffer& b) { b.redo(); }},
        {"push_undo twice",
         [](AppState& s) {
             // Two pushes with no edit between them show whether both types treat a repeated
             // snapshot alike.
             s.push_input_undo();
             s.push_input_undo();
         },
         [](EditBuffer& b) {
             b.push_undo();
             b.push_undo();
         }},
    };
    AppState state;
    EditBuffer buffer;
    for (const Step& step : steps) {
        step.composer(state);
        step.buffer(buffer);
        // ASSERT ends the test at the first difference, as later steps would merely repeat it; the
        // step's name tells where it arose.
        ASSERT_EQ(fields_of(state), fields_of(buffer)) << step.name;
        ASSERT_EQ(state.input_selected_text(), buffer.selected_text()) << step.name;
        ASSERT_EQ(state.input_cursor(), buffer.cursor()) << step.name;
    }
}

TEST(Composer, UndoStackKeepsTheNewest300) {
    AppState state;
    // Each insert stores the text as it was before. The 301 snapshots run from the empty string to
    // 300 letters, and the limit pushes out the oldest, so the front one is "x".
    for (int i = 0; i < 301; ++i)
        state.input_insert("x");
    EXPECT_EQ(state.input_undo_stack.size(), kMaxUndoSnapshots);
    EXPECT_EQ(state.input_undo_stack.front().text, "x");
}

TEST(Composer, DeleteToStartTakesEveryLineBeforeTheCursor) {
    AppState state;
    state.set_input("first\nsecond");
    // Byte 9 lies behind "first", the line feed and "sec", so the deletion crosses the line break
    // and leaves "ond".
    state.input_set_cursor(9, SelectionMode::Collapse);
    state.input_delete_to_start();
    EXPECT_EQ(state.input, "ond");
    EXPECT_EQ(state.input_cursor(), 0u);
    // set_input left no history of its own, so the one snapshot comes from the deletion and holds
    // the old text and cursor.
    ASSERT_EQ(state.input_undo_stack.size(), 1u);
    EXPECT_EQ(state.input_undo_stack.back(), (EditSnapshot{"first\nsecond", 9}));
    state.input_undo();
    EXPECT_EQ(state.input, "first\nsecond");
}

TEST(Composer, DeleteToStartIgnoresTheSelection) {
    AppState state;
    state.set_input("abcdef");
    state.input_set_cursor(4, SelectionMode::Collapse);
    state.input_set_cursor(2, SelectionMode::Extend);  // selects cd, cursor at 2
    state.input_delete_to_start();
    // Just the "ab" before the cursor goes; the selected "cd" stays.
    EXPECT_EQ(state.input, "cdef");

    state.input_set_cursor(3, SelectionMode::Collapse);
    state.input_set_cursor(0, SelectionMode::Extend);  // selects cde, cursor at 0
    // With the cursor at 0 there is nothing to delete, and no snapshot may be stored, or an undo
    // would seem to do nothing.
    std::size_t snapshots = state.input_undo_stack.size();
    state.input_delete_to_start();
    EXPECT_EQ(state.input, "cdef");
    EXPECT_EQ(state.input_undo_stack.size(), snapshots);
}

TEST(Composer, SetInputAndClearInputEndTheHistory) {
    AppState state;
    // Leaves an undo step behind, so the undo after set_input would bring back older text if the
    // history had survived.
    state.input_insert("draft");
    state.input_marked_range = ByteRange{0, 2};
    state.mentioned_files = {"src/a.rs"};
    state.set_input("suggestion");
    // The cursor stands behind the ten bytes of "suggestion", with nothing selected.
    EXPECT_EQ(state.input_selection_start, 10u);
    EXPECT_EQ(state.input_selection_end, 10u);
    EXPECT_FALSE(state.input_cursor_at_start);
    EXPECT_FALSE(state.input_marked_range);
    state.input_undo();
    EXPECT_EQ(state.input, "suggestion");

    // Gives clear_input a history to drop, since set_input has just emptied it.
    state.input_insert("!");
    state.clear_input();
    EXPECT_EQ(state.input, "");
    EXPECT_EQ(state.input_cursor(), 0u);
    EXPECT_TRUE(state.input_undo_stack.empty() && state.input_redo_stack.empty());
    // The mentioned files are no part of the text's history and outlast both calls.
    EXPECT_EQ(state.mentioned_files, std::vector<std::string>{"src/a.rs"});
}

}  // namespace
}  // namespace vantorel_core
