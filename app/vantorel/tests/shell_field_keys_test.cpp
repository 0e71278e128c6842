// Every text field of the window takes the same editing keys: each key is pressed, through the window's key
// dispatcher and the headless back end's clipboard, into each field, and the field's text, selection and the
// clipboard are read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell_key_host.hpp"
#include "vantorel_core/state/edit_buffer.hpp"

namespace {

using vantorel::shell::RootView;
using vantorel::testing::KeyHost;
using vantorel::testing::press_all;
using vantorel::testing::settle;
using vantorel_core::ByteRange;
using vantorel_core::FocusedField;

// Runs one table of key cases against each text field, so a field that handles a key differently
// fails under its own name. A field is described by a function that puts a fresh view into the
// state where typing reaches it. Each case builds a new host, opens the field, sets the fake
// clipboard, presses keys through the window and reads the result through the view's focused-field
// accessors. Two further tests cover pasted line breaks by field and the palette's list keys.
struct Field {
    std::string name;
    FocusedField focused;  // the field the window's typing reaches
    std::function<void(RootView&)> open;
};

// Built once and shared, so the begin and end iterators taken by separate calls in the paste test
// belong to the same vector. The composer and the planner input report the same focused field and
// differ only in whether the workbench is shown.
const std::vector<Field>& fields() {
    static const std::vector<Field> all = {
        {"composer", FocusedField::Composer, [](RootView&) {}},
        {"planner input", FocusedField::Composer, [](RootView& v) { v.show_workbench = false; }},
        {"palette search", FocusedField::Palette, [](RootView& v) { v.palette_open = true; }},
        {"search bar", FocusedField::Search, [](RootView& v) { v.search_open = true; }},
        {"file picker", FocusedField::FilePicker, [](RootView& v) { v.file_picker_open = true; }},
        {"file name field", FocusedField::Rename,
         [](RootView& v) { v.rename = vantorel::shell::RenameField{"", false, ""}; }},
        {"editor", FocusedField::Editor,
         [](RootView& v) {
             // The document is put in place without the normal way of opening a file, so the focus
             // flags have to be switched by hand or typing would still go to the composer.
             v.open_file = vantorel_core::EditorDoc::open("notes.md", "/tmp/notes.md", "",
                                                          vantorel_core::DocAccess::Editable);
             v.editor_focused = true;
             v.input_focused = false;
         }},
    };
    return all;
}

struct KeyCase {
    std::string name;
    // None means the clipboard starts out empty.
    std::optional<std::string> clipboard_before;
    // An entry starting with "keys:" types the characters after it; the others are single key
    // presses.
    std::vector<std::string> keys;  // after "alpha beta" was typed key by key
    std::string text;
    // Byte offsets; equal ends mean a bare caret. After "alpha beta" is typed the caret is at {10,
    // 10}.
    ByteRange selection;
    std::optional<std::string> clipboard_after;  // none: left as it was
};

TEST(FieldKeys, EveryFieldTakesTheWindowsEditingKeys) {
    // Moves are made visible by typing a letter where the caret lands: alt+left goes from 10 to 6,
    // so z gives "alpha zbeta" with the caret at 7, while alt+right from the start stops at 5, the
    // end of the word, giving "alphaz beta" and 6. Undoing a cut brings the text back with a caret
    // at 10 rather than the old selection, and leaves the cut text on the clipboard. Undoing a
    // paste must take back the paste alone, not the typing before it.
    const std::vector<KeyCase> cases = {
        {"ctrl+a selects the whole text", std::nullopt, {"ctrl-a"}, "alpha beta", {0, 10}, std::nullopt},
        {"ctrl+c copies the selection",
         std::nullopt,
         {"ctrl-a", "ctrl-c"},
         "alpha beta",
         {0, 10},
         "alpha beta"},
        {"ctrl+c without a selection leaves the clipboard",
         "kept",
         {"ctrl-c"},
         "alpha beta",
         {10, 10},
         "kept"},
        {"ctrl+x cuts the selection", std::nullopt, {"ctrl-a", "ctrl-x"}, "", {0, 0}, "alpha beta"},
        {"ctrl+v pastes at the caret", "XY", {"ctrl-v"}, "alpha betaXY", {12, 12}, "XY"},
        {"ctrl+v replaces the selection", "XY", {"ctrl-a", "ctrl-v"}, "XY", {2, 2}, "XY"},
        {"shift+alt+left selects a word, ctrl+v replaces it",
         "gamma",
         {"shift-alt-left", "ctrl-v"},
         "alpha gamma",
         {11, 11},
         "gamma"},
        {"ctrl+left goes to the line start",
         std::nullopt,
         {"ctrl-left", "keys:z"},
         "zalpha beta",
         {1, 1},
         std::nullopt},
        {"ctrl+right goes to the line end",
         std::nullopt,
         {"home", "ctrl-right", "keys:z"},
         "alpha betaz",
         {11, 11},
         std::nullopt},
        {"home and end",
         std::nullopt,
         {"home", "keys:z", "end", "keys:y"},
         "zalpha betay",
         {12, 12},
         std::nullopt},
        {"alt+left moves a word back",
         std::nullopt,
         {"alt-left", "keys:z"},
         "alpha zbeta",
         {7, 7},
         std::nullopt},
        {"alt+right moves a word on",
         std::nullopt,
         {"home", "alt-right", "keys:z"},
         "alphaz beta",
         {6, 6},
         std::nullopt},
        {"shift+home selects to the line start",
         std::nullopt,
         {"left", "shift-home"},
         "alpha beta",
         {0, 9},
         std::nullopt},
        {"left and right step one character",
         std::nullopt,
         {"left", "left", "right", "keys:z"},
         "alpha betza",
         {10, 10},
         std::nullopt},
        {"alt+backspace deletes the word before",
         std::nullopt,
         {"alt-backspace"},
         "alpha ",
         {6, 6},
         std::nullopt},
        {"delete removes the character after",
         std::nullopt,
         {"home", "delete"},
         "lpha beta",
         {0, 0},
         std::nullopt},
        {"ctrl+z takes back the cut",
         std::nullopt,
         {"ctrl-a", "ctrl-x", "ctrl-z"},
         "alpha beta",
         {10, 10},
         "alpha beta"},
        {"ctrl+z takes back the paste", "XY", {"ctrl-v", "ctrl-z"}, "alpha beta", {10, 10}, "XY"},
        {"ctrl+shift+z does it again",
         "XY",
         {"ctrl-v", "ctrl-z", "ctrl-shift-z"},
         "alpha betaXY",
         {12, 12},
         "XY"},
    };
    for (const Field& field : fields()) {
        for (const KeyCase& c : cases) {
            SCOPED_TRACE(field.name + ": " + c.name);
            // A new host for each pair, so no text, undo history or clipboard carries over from
            // the case before.
            KeyHost host;
            host.set(settle);
            // Runs after settle, so the state it sets is the one the keys meet.
            host.set(field.open);
            host.backend->fake_services().clipboard = c.clipboard_before;
            press_all(host, {"keys:alpha beta"});
            press_all(host, c.keys);
            const RootView& view = host.view();
            // Stops here if another field has the focus, because the accessors below would then
            // read that field instead.
            ASSERT_EQ(view.focused_field(), field.focused);
            EXPECT_EQ(view.focused_text(), c.text);
            EXPECT_EQ(view.focused_selection(), c.selection);
            // Tests whether a value is present, not whether it is empty; without one the clipboard
            // must equal what it held before the keys.
            EXPECT_EQ(host.backend->fake_services().clipboard,
                      c.clipboard_after ? c.clipboard_after : c.clipboard_before);
        }
    }
}

// A one-line query takes a pasted block on its one line, however large; the composer keeps its lines.
TEST(FieldKeys, PastedLinesAndLargeTextsByField) {
    // 1,048,576 bytes without a line break, so a paste that is cut short shows up as a different
    // text.
    const std::string large(1 << 20, 'q');
    struct Case {
        std::string field;
        std::string clipboard;
        std::string text;
        bool refused = false;  // the field keeps what it held and the toast says why
    };
    // In a query a break inside the text becomes one space, CRLF and a lone CR included, and
    // breaks at either end are dropped. The composer also trims the ends but keeps inner breaks as
    // LF; the editor only turns CRLF into LF and keeps the last one. The file name field drops a
    // trailing break but refuses a slash or a tab.
    const std::vector<Case> cases = {
        {"palette search", "one\r\ntwo\n", "one two"}, {"search bar", "\none\ntwo", "one two"},
        {"file picker", "src\rmain", "src main"},      {"composer", "\none\r\ntwo\n", "one\ntwo"},
        {"editor", "one\r\ntwo\n", "one\ntwo\n"},      {"palette search", large, large},
        {"file name field", "notes.md\r\n", "notes.md"},
        {"file name field", "src/notes.md", "", true},
        {"file name field", "a\tb", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + " " + std::to_string(c.clipboard.size()));
        const auto field =
            std::find_if(fields().begin(), fields().end(), [&](const Field& f) { return f.name == c.field; });
        // The cases name their field by string; a name missing from the list must stop here,
        // before the iterator is dereferenced.
        ASSERT_NE(field, fields().end());
        KeyHost host;
        host.set(settle);
        host.set(field->open);
        host.backend->fake_services().clipboard = c.clipboard;
        press_all(host, {"ctrl-v"});
        EXPECT_EQ(host.view().focused_text(), c.text);
        // The caret ends up after the pasted text; for a refused paste the text is empty, so this
        // is {0, 0}.
        EXPECT_EQ(host.view().focused_selection(), (ByteRange{c.text.size(), c.text.size()}));
        if (c.refused) {
            // The toast has to quote the refused text as it was pasted, tab included.
            EXPECT_NE(host.view().toast.find(c.clipboard), std::string::npos) << host.view().toast;
        }
    }
}

// The query's own keys stay: Up and Down step through its list, and an edit puts the highlight back on the
// first row.
TEST(FieldKeys, QueryListKeysAndTheHighlight) {
    KeyHost host;
    host.set(settle);
    host.set([](RootView& v) { v.palette_open = true; });
    // The highlight starts on row 0, so two steps put it on row 2, a place from which a reset can
    // be seen.
    press_all(host, {"down", "down"});
    EXPECT_EQ(host.view().palette_selection, 2u);
    press_all(host, {"end"});  // a caret move is no edit
    EXPECT_EQ(host.view().palette_selection, 2u);
    // Pasting counts as an edit just as typing does, so it has to move the highlight from 2 back
    // to 0.
    host.backend->fake_services().clipboard = "세션";
    press_all(host, {"ctrl-v"});
    EXPECT_EQ(host.view().palette_query, "세션");
    EXPECT_EQ(host.view().palette_selection, 0u);
    // Down moves from the reset row 0 to row 1, and Enter runs that entry, which closes the
    // palette.
    press_all(host, {"down", "enter"});  // the second of Fork session and New session
    EXPECT_FALSE(host.view().palette_open);
}

}  // namespace
