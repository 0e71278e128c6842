// The window's text input: typed and composed text reaches the focused field in the focus order, with the
// platform's UTF-16 ranges converted to the field's byte offsets.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell_key_host.hpp"

namespace {

using vantorel::shell::RootView;
namespace ui = platform::ui;

// Tests text entry at the level the platform uses it: typing, composing, and reading or replacing
// ranges given in UTF-16 units. The first test runs one Korean sequence against each focus
// arrangement and reads back the field that should have received it. The second checks the
// conversion between UTF-16 ranges and the UTF-8 byte offsets of the stored text, first for
// reading, then for replacing.
vantorel_core::EditorDoc editable_doc(std::string text) {
    return vantorel_core::EditorDoc::open("notes.md", "/tmp/notes.md", text, vantorel_core::DocAccess::Editable);
}

struct FocusCase {
    std::string name;
    std::function<void(RootView&)> focus;
    std::function<std::string(const RootView&)> field;
};

std::vector<FocusCase> focus_cases() {
    auto with_editor = [](RootView& v) {
        v.open_file = editable_doc("");
        v.editor_focused = true;
        // Takes the focus off the composer, so text arriving in v.input would mean the editor was
        // passed over.
        v.input_focused = false;
    };
    return {
        {"editor", with_editor, [](const RootView& v) { return v.open_file->buffer.text; }},
        {"palette over the editor",
         [with_editor](RootView& v) {
             with_editor(v);
             v.palette_open = true;
         },
         [](const RootView& v) { return v.palette_query; }},
        {"search", [](RootView& v) { v.search_open = true; }, [](const RootView& v) { return v.search_query; }},
        {"file picker", [](RootView& v) { v.file_picker_open = true; },
         [](const RootView& v) { return v.file_picker_query; }},
        {"search before the file picker",
         [](RootView& v) {
             v.search_open = true;
             v.file_picker_open = true;
         },
         [](const RootView& v) { return v.search_query; }},
        {"composer", [](RootView&) {}, [](const RootView& v) { return v.input; }},
        {"composer beside a read-only editor",
         [](RootView& v) {
             // The editor has the focus flag but cannot be edited, so the text must fall through
             // to the composer.
             v.open_file = vantorel_core::EditorDoc::open("big.log", "/tmp/big.log", "x", vantorel_core::DocAccess::ReadOnly);
             v.editor_focused = true;
         },
         [](const RootView& v) { return v.input; }},
        {"composer while the editor's workbench is hidden",
         [with_editor](RootView& v) {
             with_editor(v);
             // The editor flags stay set and input_focused stays false, yet a hidden editor must
             // not swallow the text.
             v.show_workbench = false;
         },
         [](const RootView& v) { return v.input; }},
    };
}

TEST(TextInput, TypedAndComposedKoreanReachesTheFocusedField) {
    for (const FocusCase& c : focus_cases()) {
        SCOPED_TRACE(c.name);
        vantorel::testing::KeyHost host;
        host.set(c.focus);
        host.window->type_text("가");
        host.window->compose_text("ㄴ", std::nullopt);
        // Each composition replaces the one before it. If it were appended, the field would read
        // "가ㄴ나".
        host.window->compose_text("나", std::nullopt);
        EXPECT_EQ(c.field(host.view()), "가나");
        // Committed text takes the place of the open composition "나", giving "가난" and leaving no
        // marked range.
        host.window->type_text("난");
        EXPECT_EQ(c.field(host.view()), "가난");
        EXPECT_EQ(host.view().focused_marked_range(), std::nullopt);
    }
}

TEST(TextInput, Utf16RangesAreConvertedToByteOffsets) {
    vantorel::testing::KeyHost host;
    // The emoji takes two UTF-16 units and four bytes, 한 one unit and three bytes. The text is
    // therefore 6 units but 10 bytes long, and b sits at unit 3 but byte 5.
    host.set([](RootView& v) { v.set_input("a😀b한c"); });
    struct Case {
        ui::Utf16Range asked;
        std::string text;
        ui::Utf16Range range;
    };
    const std::vector<Case> cases = {
        {{0, 1}, "a", {0, 1}},
        {{1, 3}, "😀", {1, 3}},
        {{3, 5}, "b한", {3, 5}},
        {{2, 4}, "b", {3, 4}},    // an index inside the surrogate pair lands after the character
        {{5, 99}, "c", {5, 6}},   // past the end: clamped
        {{4, 2}, "", {4, 4}},     // backwards: empty at its start
    };
    for (const Case& c : cases) {
        const RootView::FocusedTextRange got = host.view().text_for_range(c.asked);
        EXPECT_EQ(got.text, c.text) << c.asked.start << ".." << c.asked.end;
        // The returned range is the one really used, in UTF-16 units, so adjusted requests such as
        // 2..4 report 3..4.
        EXPECT_EQ(got.range, c.range) << c.asked.start << ".." << c.asked.end;
    }
    // Units 1..3 are bytes 1..5, the whole emoji.
    host.with_view([](RootView& v, auto&) { v.replace_text_in_range(ui::Utf16Range{1, 3}, "xy"); });
    EXPECT_EQ(host.view().input, "axyb한c");
    host.with_view([](RootView& v, auto&) { v.replace_and_mark_text_in_range(ui::Utf16Range{4, 5}, "하", std::nullopt); });
    EXPECT_EQ(host.view().input, "axyb하c");
    // The marked range is kept in bytes: "axyb" fills 0..4 and 하 adds three more, although the
    // request was units 4..5.
    EXPECT_EQ(host.view().input_marked_range, (vantorel_core::ByteRange{4, 7}));
    // Without a range the replacement goes over the composition.
    host.with_view([](RootView& v, auto&) { v.replace_text_in_range(std::nullopt, "한"); });
    EXPECT_EQ(host.view().input, "axyb한c");
    EXPECT_FALSE(host.view().input_marked_range);
}

}  // namespace
