// The text input and the editor lines as a person sees them, against a reference picture: an input with a
// selection, an empty focused input with its caret and placeholder, editor lines with a selection over three
// of them, and the same lines with a caret.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "handlers/text_input_handlers.hpp"
#include "root_view_element_host.hpp"
#include "style/theme_color.hpp"
#include "testing/reference_picture.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "widget_test_support.hpp"
#include "widgets/editor_line.hpp"
#include "widgets/text_input.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::shell::RootView;
using vantorel::testing::line_starts_of;

const std::string kEditorText = "int main() {\n    return 0; // 끝\n}\n";

ui::Div input_box(ui::Div input) {
    return ui::div().w(ui::px(420)).p(ui::px(10)).bg(theme_color(1)).rounded(ui::px(8)).child(std::move(input));
}

ui::Div editor_lines(RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
    auto starts = std::make_shared<const std::vector<std::size_t>>(line_starts_of(view.open_file->buffer.text));
    vantorel::dialogs::EditorLineContext context{starts, view.open_file->buffer.text.size(), cx.weak_entity(),
                                                 vantorel::handlers::place_editor_cursor,
                                                 vantorel::handlers::drag_editor_selection};
    ui::Div column = ui::div().flex().flex_col().w(ui::px(420)).p(ui::px(8)).bg(theme_color(2));
    for (std::size_t i = 0; i < starts->size(); ++i)
        column = std::move(column).child(vantorel::dialogs::render_editor_line(i, context, window, cx.app()));
    return column;
}

// Builds every state in one frame: each element is made from the state of the moment it is built.
ui::Div all_states(RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
    if (!view.open_file) return ui::div();
    ui::Div page = ui::div().flex().flex_col().gap(ui::px(12)).p(ui::px(12));

    // The composer's states while it takes the typing, then the editor's while it does.
    view.editor_focused = false;
    view.input = "Hello 세계, pick a word 😀";
    view.input_selection_start = 6;
    view.input_selection_end = 12;
    view.input_focused = true;
    page = std::move(page).child(input_box(vantorel::dialogs::render_text_input(view, "Ask anything…", window, cx, vantorel::handlers::place_input_cursor)));

    view.input.clear();
    view.input_selection_start = view.input_selection_end = 0;
    page = std::move(page).child(input_box(vantorel::dialogs::render_text_input(view, "Ask anything…", window, cx, vantorel::handlers::place_input_cursor)));

    view.editor_focused = true;
    auto& buffer = view.open_file->buffer;
    buffer.selection_start = 4;   // from "main" on the first line
    buffer.selection_end = 35;    // through the closing brace on the third
    page = std::move(page).child(editor_lines(view, window, cx));

    buffer.collapse_at(20);  // after "    ret" on the second line
    page = std::move(page).child(editor_lines(view, window, cx));
    return page;
}

TEST(TextElementsPicture, MatchesTheReferencePicture) {
    vantorel::testing::RootViewElementHost host(all_states, {460, 420});
    host.change([](RootView& view) {
        view.open_file = vantorel_core::EditorDoc::open("main.cpp", "/tmp/main.cpp", kEditorText,
                                                        vantorel_core::DocAccess::Editable);
        view.editor_focused = true;
        view.show_workbench = true;
        view.palette_open = false;
        view.settings_open = false;
        view.tick = 0;
        view.font_size = 15;
    });
    EXPECT_TRUE(testing_support::matches_reference_picture(
        host.window().pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / "text_elements.png",
        std::filesystem::path(VANTOREL_BINARY_DIR) / "text_elements.actual.png"));
}

}  // namespace
