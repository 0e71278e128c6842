/*
 * Checks the defaults of AppState, which text field has the focus, and how edits reach that field.
 * The tests set plain members such as search_open and then call methods on the focused field, so
 * those flags decide which text changes. Offsets are UTF-8 bytes, and two methods convert them to
 * and from the UTF-16 units that input methods may count in.
 */
#include "vantorel_core/state/app_state.hpp"

#include <gtest/gtest.h>

namespace vantorel_core {
namespace {

TEST(AppState, NewWindowDefaults) {
    AppState state;
    // One entry without a value: a single pane that has no root. It agrees with
    // SplitLayout::Single and active_pane 0 below.
    EXPECT_EQ(state.pane_roots, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_EQ(state.workspace_tabs,
              (std::vector<WorkspaceTab>{WorkspaceTab::Calendar, WorkspaceTab::Todo, WorkspaceTab::Kanban,
                                         WorkspaceTab::Dashboard}));
    EXPECT_EQ(state.workspace_tab, WorkspaceTab::Calendar);
    EXPECT_EQ(state.terminal_tabs, std::vector<std::string>{"zsh"});
    EXPECT_EQ(state.split_layout, SplitLayout::Single);
    EXPECT_EQ(state.language, Language::English);
    EXPECT_EQ(state.mode, AgentRole::Flow);
    EXPECT_EQ(state.permission_mode, 0);
    EXPECT_TRUE(state.show_workbench);
    EXPECT_TRUE(state.side_panel_open);
    EXPECT_TRUE(state.left_panel_open);
    EXPECT_TRUE(state.input_focused);
    EXPECT_FALSE(state.editor_focused);
    EXPECT_TRUE(state.notifications);
    EXPECT_FALSE(state.sound);
    EXPECT_TRUE(state.usage_analytics);
    EXPECT_TRUE(state.claude_enabled);
    EXPECT_TRUE(state.codex_enabled);
    EXPECT_FALSE(state.split_show_all);
    EXPECT_FALSE(state.remote_access);
    // The flags share one check, so a failure tells that one of them is set but not which.
    EXPECT_FALSE(state.terminal_open || state.palette_open || state.search_open || state.file_picker_open ||
                 state.settings_open || state.search_in_terminal || state.hide_done_todos);
    EXPECT_EQ(state.active_pane, 0u);
    EXPECT_EQ(state.side_panel_tab, 0);
    EXPECT_EQ(state.settings_tab, 0);
    EXPECT_TRUE(state.input.empty() && state.session_label.empty() && state.palette_query.empty() &&
                state.search_query.empty() && state.file_picker_query.empty());
    EXPECT_TRUE(state.projects.empty() && state.messages.empty() && state.older_messages.empty() &&
                state.suggestions.empty() && state.mentioned_files.empty() && state.review_files.empty() &&
                state.input_undo_stack.empty() && state.input_redo_stack.empty());
    EXPECT_FALSE(state.open_file || state.pending_command || state.input_marked_range ||
                 state.palette_marked_range || state.search_marked_range || state.file_picker_marked_range);
    EXPECT_EQ(state.focused_field(), FocusedField::Composer);
}

TEST(AppState, SavedNamesOfRolesAndTabs) {
    for (AgentRole role : {AgentRole::Flow, AgentRole::Logic, AgentRole::Architect})
        EXPECT_EQ(agent_role_from_name(agent_role_name(role)), role);
    // The round trip above would still pass if both functions changed together, so one spelling is
    // pinned as text.
    EXPECT_EQ(agent_role_name(AgentRole::Architect), "architect");
    EXPECT_EQ(agent_role_from_name("Flow"), std::nullopt);
    for (WorkspaceTab tab : kWorkspaceTabDisplayOrder)
        EXPECT_EQ(workspace_tab_from_name(workspace_tab_name(tab)), tab);
    EXPECT_EQ(workspace_tab_name(WorkspaceTab::Todo), "todo");
    EXPECT_EQ(workspace_tab_from_name("board"), std::nullopt);
}

// One row of the focus table. Rows are filled in by position and six neighbouring fields are bool,
// so a changed order could swap values without a compile error. An empty open_file means that no
// file is open; otherwise it is the access the file is opened with.
struct FocusCase {
    const char* name;
    bool editor_focused;
    bool show_workbench;
    bool palette_open;
    bool settings_open;
    bool search_open;
    bool file_picker_open;
    std::optional<DocAccess> open_file;
    FocusedField expected;
};

// The editor has the focus when it is marked focused, the workbench is shown, its file is
// editable, and palette, settings and file picker are closed. Otherwise the palette comes first,
// then search, then the picker, and the composer takes what is left. Search alone does not take
// the focus from the editor, but with the picker open too the editor is out and search wins.
TEST(AppState, FocusedFieldRule) {
    const FocusCase cases[] = {
        {"editor with a writable file", true, true, false, false, false, false, DocAccess::Editable,
         FocusedField::Editor},
        {"editor beats search", true, true, false, false, true, false, DocAccess::Editable,
         FocusedField::Editor},
        {"picker open over the editor", true, true, false, false, false, true, DocAccess::Editable,
         FocusedField::FilePicker},
        {"search and picker open over the editor", true, true, false, false, true, true, DocAccess::Editable,
         FocusedField::Search},
        {"palette over the editor", true, true, true, false, false, false, DocAccess::Editable,
         FocusedField::Palette},
        {"settings over the editor", true, true, false, true, false, false, DocAccess::Editable,
         FocusedField::Composer},
        {"planner shown", true, false, false, false, false, false, DocAccess::Editable,
         FocusedField::Composer},
        {"read-only file", true, true, false, false, false, false, DocAccess::ReadOnly,
         FocusedField::Composer},
        {"read-only file, search open", true, true, false, false, true, false, DocAccess::ReadOnly,
         FocusedField::Search},
        {"read-only file, picker open", true, true, false, false, false, true, DocAccess::ReadOnly,
         FocusedField::FilePicker},
        {"no file", true, true, false, false, false, false, std::nullopt, FocusedField::Composer},
        {"editor not focused", false, true, false, false, false, false, DocAccess::Editable,
         FocusedField::Composer},
        {"palette beats search and picker", false, true, true, false, true, true, std::nullopt,
         FocusedField::Palette},
        {"search beats picker", false, true, false, false, true, true, std::nullopt, FocusedField::Search},
    };
    for (const FocusCase& c : cases) {
        AppState state;
        state.editor_focused = c.editor_focused;
        state.show_workbench = c.show_workbench;
        state.palette_open = c.palette_open;
        state.settings_open = c.settings_open;
        state.search_open = c.search_open;
        state.file_picker_open = c.file_picker_open;
        if (c.open_file)
            state.open_file = EditorDoc::open("a.txt", "/p/a.txt", "file", *c.open_file);
        EXPECT_EQ(state.focused_field(), c.expected) << c.name;

        // Inserts at the start of whichever field has the focus. No field starts with "x"
        // beforehand, as the open file holds "file", so finding it there shows that the edit went
        // where focused_field said.
        state.replace_focused_range(0, 0, "x", Composition::Finished);
        std::string_view edited = c.expected == FocusedField::Editor       ? state.open_file->buffer.text
                                  : c.expected == FocusedField::Palette    ? state.palette_query
                                  : c.expected == FocusedField::Search     ? state.search_query
                                  : c.expected == FocusedField::FilePicker ? state.file_picker_query
                                                                           : state.input;
        EXPECT_EQ(edited.substr(0, 1), "x") << c.name;
        EXPECT_EQ(state.focused_text(), edited) << c.name;
    }
}

// Follows an input method as it builds one syllable. Each form takes three bytes, so after "hi "
// the marked range runs from 3 to 6, and each later step replaces exactly that range.
TEST(AppState, CompositionInComposerMakesOneSnapshot) {
    AppState state;
    state.set_input("hi ");
    state.replace_focused_range(3, 3, "ㅎ", Composition::Composing);
    ASSERT_EQ(state.input_marked_range, (ByteRange{3, 6}));
    state.replace_focused_range(3, 6, "하", Composition::Composing);
    state.replace_focused_range(3, 6, "한", Composition::Composing);
    state.replace_focused_range(3, 6, "한", Composition::Finished);
    EXPECT_EQ(state.input, "hi 한");
    EXPECT_FALSE(state.input_marked_range);
    EXPECT_EQ(state.input_selection_start, 6u);
    EXPECT_EQ(state.input_selection_end, 6u);
    // Four replacements leave one undo entry, taken before the first, so a single undo removes the
    // whole syllable and not just its last form.
    ASSERT_EQ(state.input_undo_stack.size(), 1u);
    EXPECT_EQ(state.input_undo_stack.back().text, "hi ");

    state.input_undo();
    EXPECT_EQ(state.input, "hi ");
}

TEST(AppState, CompositionInEditorMakesOneSnapshotAndCollapsesAfterText) {
    AppState state;
    state.editor_focused = true;
    state.open_file = EditorDoc::open("a.txt", "/p/a.txt", "ab", DocAccess::Editable);
    // The text goes from "ab" to "axb", "axyb" and "axyzb". Each step replaces the part typed so
    // far, and the cursor ends at 1 + 3 = 4, between z and b.
    state.replace_focused_range(1, 1, "x", Composition::Composing);
    state.replace_focused_range(1, 2, "xy", Composition::Composing);
    state.replace_focused_range(1, 3, "xyz", Composition::Finished);
    const EditBuffer& buffer = state.open_file->buffer;
    EXPECT_EQ(buffer.text, "axyzb");
    EXPECT_EQ(buffer.undo_stack.size(), 1u);
    EXPECT_EQ(buffer.selection_start, 4u);
    EXPECT_EQ(buffer.selection_end, 4u);
    EXPECT_FALSE(buffer.cursor_at_start);
    EXPECT_FALSE(buffer.marked_range);
    EXPECT_TRUE(state.input.empty());
}

TEST(AppState, QueryReplacementResetsItsSelection) {
    AppState state;
    state.search_open = true;
    state.search_query = "abc";
    state.search_selection = 5;
    // Input methods may name any range; a backwards one inserts at its start.
    state.replace_focused_range(9, 1, "d", Composition::Composing);
    EXPECT_EQ(state.search_query, "abcd");
    EXPECT_EQ(state.search_marked_range, (ByteRange{3, 4}));
    // search_selection goes back to 0 when the query changes. It is separate from
    // focused_selection, the cursor in the query's text, which sits at the end, 4.
    EXPECT_EQ(state.search_selection, 0u);
    EXPECT_EQ(state.focused_selection(), (ByteRange{4, 4}));
    EXPECT_EQ(state.focused_marked_range(), (ByteRange{3, 4}));
    EXPECT_TRUE(state.input_undo_stack.empty());
}

TEST(AppState, Utf16ConversionsOverAstralText) {
    AppState state;
    // The literal is split because a hex escape takes in the hex digits that follow, and b is one.
    state.set_input(
        "a\xF0\x9F\x98\x80"
        "b");  // a, U+1F600, b
    // U+1F600 takes four bytes and two UTF-16 units, so b starts at byte 5 and unit 3. Offset 3
    // lies inside the character and goes back to its start, unit 1; offset 60 is cut to the end.
    const std::pair<std::size_t, std::size_t> to_utf16[] = {{0, 0}, {1, 1}, {5, 3}, {6, 4}, {60, 4}, {3, 1}};
    for (auto [offset, units] : to_utf16)
        EXPECT_EQ(state.focused_offset_to_utf16(offset), units) << "offset " << offset;
    // Index 2 falls between the two units of U+1F600 and goes forward to byte 5, the opposite way
    // from the offsets above.
    const std::pair<std::size_t, std::size_t> to_offset[] = {{0, 0}, {1, 1}, {2, 5}, {3, 5}, {4, 6}, {9, 6}};
    for (auto [units, offset] : to_offset)
        EXPECT_EQ(state.focused_utf16_to_offset(units), offset) << "index " << units;
}

TEST(AppState, Utf16ConversionsOverMultiByteTextInEachField) {
    AppState state;
    state.palette_open = true;
    state.palette_query = "é한x";  // 2 + 3 + 1 bytes, one unit each
    EXPECT_EQ(state.focused_offset_to_utf16(5), 2u);
    EXPECT_EQ(state.focused_utf16_to_offset(2), 5u);
    EXPECT_EQ(state.focused_utf16_to_offset(3), 6u);
    state.palette_open = false;
    EXPECT_EQ(state.focused_utf16_to_offset(5), 0u);  // the empty composer
    EXPECT_EQ(state.focused_offset_to_utf16(5), 0u);
}

TEST(AppState, QueryBackspaceRemovesOneCharacter) {
    AppState state;
    state.palette_query = "a한";
    // The mark covers the character about to go. With the query down to one byte it would reach
    // past the end, so it is dropped.
    state.palette_marked_range = ByteRange{1, 4};
    state.palette_selection = 3;
    // The palette is not open here: each backspace method acts on its own query, whatever has the
    // focus.
    state.palette_backspace();
    EXPECT_EQ(state.palette_query, "a");
    EXPECT_FALSE(state.palette_marked_range);
    EXPECT_EQ(state.palette_selection, 0u);

    state.search_query = "ab";
    state.search_marked_range = ByteRange{0, 1};
    state.search_backspace();
    EXPECT_EQ(state.search_query, "a");
    EXPECT_EQ(state.search_marked_range, (ByteRange{0, 1}));  // still inside the query

    state.file_picker_selection = 2;
    state.file_picker_backspace();  // empty query: only the selection resets
    EXPECT_EQ(state.file_picker_query, "");
    EXPECT_EQ(state.file_picker_selection, 0u);
}

TEST(AppState, TextReplaceRangeGivesTheCursorAfterTheNewText) {
    std::string text = "hello";
    std::optional<ByteRange> marked = ByteRange{0, 1};
    // Bytes 1 to 3, "el", give way to "EY", so the cursor is at 1 + 2 = 3. Finished also clears a
    // mark left from before.
    EXPECT_EQ(text_replace_range(text, marked, 1, 3, "EY", Composition::Finished), 3u);
    EXPECT_EQ(text, "hEYlo");
    EXPECT_FALSE(marked);
    // 99 is cut to the length 5. The "!" then spans 5 to 6 and, as it is still being composed,
    // becomes the marked range.
    EXPECT_EQ(text_replace_range(text, marked, 99, 99, "!", Composition::Composing), 6u);
    EXPECT_EQ(marked, (ByteRange{5, 6}));
}

}  // namespace
}  // namespace vantorel_core
