/*
 * Draws one line of the open file for a list that asks for lines by index, and passes presses and
 * drags on it to the context's handlers. The index becomes a byte range through
 * editor_line_bounds, look_of_line reads the text, selection and caret for that range, and the
 * result becomes styled text with a caret overlay where needed. Line starts and text length come
 * from the context but the text from the live buffer, so editor_line_text checks a range before
 * slicing it.
 */
#include "widgets/editor_line.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "base/utf8.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "widgets/caret.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using panes::EditorLineBounds;

namespace {

constexpr float kMinLineHeightFactor = 1.5f;
constexpr float kLineTextRem = 0.75f;

// The caret shows only while the editor has the keyboard.
bool caret_permitted(const shell::RootView& view) {
    return view.focused_field() == vantorel_core::FocusedField::Editor;
}

// What one line shows. Offsets count bytes from the line's start, and a line has a highlight or a
// caret, never both.
struct LineLook {
    std::string text;
    std::optional<ui::TextRun> highlight;
    std::optional<std::size_t> caret_column;
};

// The caller must have checked that a file is open; `open_file` is read here without a test.
LineLook look_of_line(const shell::RootView& view, EditorLineBounds line) {
    const vantorel_core::EditBuffer& buffer = view.open_file->buffer;
    const std::size_t s = buffer.selection_start;
    const std::size_t e = buffer.selection_end;
    LineLook look;
    std::optional<std::string_view> text = editor_line_text(buffer.text, line);
    // An empty line still takes a line's height.
    look.text = text && !text->empty() ? std::string(*text) : std::string(1, ' ');
    if (s < e) {
        const std::size_t from = std::max(s, line.start);
        const std::size_t to = std::min(e, line.end);
        // Without `text` the line shows a single filler space, and a run measured on the real text
        // could reach past it. An empty line inside the selection has from == to and gets no
        // highlight.
        if (text && from < to) {
            ui::TextRun run;
            run.start = from - line.start;
            run.end = to - line.start;
            run.color = theme_color(slot::accent_text);  // text on accent
            run.background = theme_color(slot::accent);  // accent
            look.highlight = run;
        }
    } else if (caret_permitted(view) && line.start <= s && s <= line.end) {
        // A caret at a line's end belongs to that line; the offset after its "\n" is the next line's start.
        look.caret_column = s - line.start;
    }
    return look;
}

}  // namespace

// With starts {0, 3, 6} and length 6, as for "ab\ncd\n", the lines are 0–2, 3–5 and 6–6: the end
// leaves out the line break, and the last line runs to the end of the text.
EditorLineBounds editor_line_bounds(const std::vector<std::size_t>& line_starts, std::size_t index,
                                    std::size_t text_length) {
    EditorLineBounds line;
    // An index past the last line gives an empty range at the end of the text.
    if (index >= line_starts.size()) return {text_length, text_length};
    line.start = line_starts[index];
    if (index + 1 < line_starts.size()) {
        const std::size_t next = line_starts[index + 1];
        // The type is unsigned, so a next start of 0 would wrap to a huge end without this test.
        line.end = next > 0 ? next - 1 : 0;
    } else {
        line.end = text_length;
    }
    return line;
}

std::optional<std::string_view> editor_line_text(std::string_view text, EditorLineBounds line) {
    // Order and length are checked first, so the boundary tests and substr below work only on
    // offsets within the text.
    if (line.end < line.start || line.end > text.size()) return std::nullopt;
    // A cut inside a UTF-8 character would give broken text: "é" takes two bytes, so offset 1 in
    // it is refused.
    if (!vantorel_core::is_char_boundary(text, line.start) || !vantorel_core::is_char_boundary(text, line.end))
        return std::nullopt;
    return text.substr(line.start, line.end - line.start);
}

ui::Div render_editor_line(std::size_t index, const EditorLineContext& context, ui::Window&, ui::App&) {
    std::optional<ui::Entity<shell::RootView>> root = context.root.upgrade();
    // The root view may be gone or its file closed by the time the list asks for a line; an empty
    // block stands in then.
    if (!root || !root->read().open_file || !context.line_starts) return ui::div().block();
    const shell::RootView& view = root->read();

    const EditorLineBounds line = editor_line_bounds(*context.line_starts, index, context.text_length);
    LineLook look = look_of_line(view, line);
    std::vector<ui::TextRun> runs;
    if (look.highlight) runs.push_back(*look.highlight);
    ui::StyledText shown(std::move(look.text), std::move(runs));
    // Taken before `shown` is moved into the element; the caret and both mouse listeners use this
    // handle.
    ui::TextLayout layout = shown.layout();

    ui::Div block = ui::div()
                        .block()
                        .relative_position()
                        .w_full()
                        .min_w(ui::px(0))
                        .min_h(ui::px(rounded_px(view.font_size, kMinLineHeightFactor)))
                        .text_size(ui::rems(kLineTextRem))
                        .font_family(ui::FontFamily::Mono)  // source code keeps its columns
                        .text_color(theme_color(slot::text_secondary))  // secondary text
                        .child(ui::styled_text(std::move(shown)));
    // Added after the text, and placed against this block because it is positioned relative.
    // Permission is simply Allowed, since look_of_line sets a column only when the editor has the
    // keyboard.
    if (look.caret_column) {
        block = std::move(block).child(
            caret_overlay(layout, *look.caret_column, CaretInk::blinking(CaretPermission::Allowed, view.caret_blink)));
    }

    // The list builds its items while it lays out, after the render's context is gone: the listeners are
    // made from the root handle the editor pane passed along.
    return std::move(block)
        .on_mouse_down(ui::MouseButton::Left,
                       handlers::listener<ui::MouseDownEvent>(
                           context.root, handlers::Redraw::Yes,
                           [layout, line, press = context.on_press](shell::RootView& target,
                                                                    const ui::MouseDownEvent& event, ui::Window&,
                                                                    handlers::RootContext&) {
                               // The line's range was captured when the item was built, so the
                               // handler gets the range this element was drawn from.
                               press(target, layout, line, event);
                           }))
        .on_mouse_move([drag = handlers::listener<ui::MouseMoveEvent>(
                            context.root, handlers::Redraw::No,
                            [layout, line, drag = context.on_drag](shell::RootView& target,
                                                                   const ui::MouseMoveEvent& event, ui::Window&,
                                                                   handlers::RootContext& cx) {
                                // Only a selection that changed is drawn again.
                                if (drag(target, layout, line, event)) cx.notify();
                            })](const ui::MouseMoveEvent& event, ui::Window& window) {
            // Dragging is a move with the left button held; other moves never reach the root view.
            if (event.pressed.left) drag(event, window);
        });
}

}  // namespace vantorel::dialogs
