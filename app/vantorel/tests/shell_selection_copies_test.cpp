// Ctrl+C's copies of the editor's and the composer's selections.

#include <gtest/gtest.h>

#include "shell/selection_copies.hpp"
#include "shell_key_host.hpp"

namespace {

using vantorel::shell::RootView;
using vantorel_core::SelectionMode;

TEST(SelectionCopies, EditorSelectionGoesToTheClipboard) {
    vantorel::testing::KeyHost host;
    // A reference into the fake services, so each check below sees the clipboard as the latest
    // copy left it.
    auto& clipboard = host.backend->fake_services().clipboard;
    // Starts as true, so the false expected first has to come from the call itself.
    bool copied = true;
    // No file open: nothing.
    host.with_view([&](RootView& v, auto&) { copied = vantorel::shell::copy_editor_selection(v, host.window->window()); });
    EXPECT_FALSE(copied);
    EXPECT_FALSE(clipboard);
    // A caret alone: nothing.
    host.set([](RootView& v) {
        v.open_file = vantorel_core::EditorDoc::open("a.txt", "/tmp/a.txt", "첫 줄\n둘째", vantorel_core::DocAccess::Editable);
        v.open_file->buffer.set_cursor(2, SelectionMode::Collapse);
    });
    host.with_view([&](RootView& v, auto&) { copied = vantorel::shell::copy_editor_selection(v, host.window->window()); });
    EXPECT_FALSE(copied);
    EXPECT_FALSE(clipboard);
    // A selection made backwards copies the same text.
    host.set([](RootView& v) {
        // Positions are byte offsets in UTF-8, where each of these syllables takes three bytes.
        // The anchor is set at 11 and the caret then extends back to 4, which selects bytes 4 to
        // 11, the text after the first space up to the second line's first syllable.
        v.open_file->buffer.set_cursor(std::string("첫 줄\n둘").size(), SelectionMode::Collapse);
        v.open_file->buffer.set_cursor(std::string("첫 ").size(), SelectionMode::Extend);
    });
    host.with_view([&](RootView& v, auto&) { copied = vantorel::shell::copy_editor_selection(v, host.window->window()); });
    EXPECT_TRUE(copied);
    EXPECT_EQ(clipboard, "줄\n둘");
}

TEST(SelectionCopies, ComposerSelectionGoesToTheClipboard) {
    vantorel::testing::KeyHost host;
    auto& clipboard = host.backend->fake_services().clipboard;
    bool copied = true;
    host.set([](RootView& v) { v.set_input("hello world"); });
    // Setting the input leaves a caret without a selection, so nothing is copied.
    host.with_view([&](RootView& v, auto&) { copied = vantorel::shell::copy_input_selection(v, host.window->window()); });
    EXPECT_FALSE(copied);
    EXPECT_FALSE(clipboard);
    // Extends from the caret at the end, 11, back to 6, which selects "world".
    host.set([](RootView& v) { v.input_set_cursor(6, SelectionMode::Extend); });
    host.with_view([&](RootView& v, auto&) { copied = vantorel::shell::copy_input_selection(v, host.window->window()); });
    EXPECT_TRUE(copied);
    EXPECT_EQ(clipboard, "world");
}

}  // namespace
