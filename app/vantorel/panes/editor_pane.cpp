#include "panes/editor_pane.hpp"

#include <memory>
#include <string>
#include <utility>

#include "handlers/editor_close.hpp"
#include "handlers/editor_pane_handlers.hpp"
#include "handlers/text_input_handlers.hpp"
#include "platform/ui/label_style.hpp"
#include "platform/ui/list.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "state/typing_target.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "widgets/editor_line.hpp"

namespace vantorel::panes {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using shell::RootView;

namespace {

constexpr float kHoverOpacity = 0.85f;

ui::Div small_text(std::string text, std::size_t colour) {
    return ui::div()
        .flex_none()
        .whitespace_nowrap()
        .text_size(ui::rems(0.75f))
        .text_color(theme_color(colour))
        .child(ui::text(std::move(text)));
}

ui::Div header_left(const RootView& view, const vantorel_core::EditorDoc& doc) {
    ui::Div left = ui::div().flex().flex_row().items_center().gap(ui::rems(0.5f)).min_w(ui::px(0));
    // The path gives way to the notices and the buttons: it is cut with "…"; the notices keep one line. A file
    // whose link leads out of the project names where a save writes.
    left = std::move(left).child(
        ui::truncate(small_text("📄 " + file_tree::shown_name(doc.rel_path), slot::text_secondary)));
    if (!doc.outside_target.empty())
        left = std::move(left).child(
            ui::truncate(small_text("→ " + doc.outside_target, slot::accent)).id("editor-link-target"));
    switch (editor_notice(doc)) {
        case EditorNotice::Unsaved:
            left = std::move(left).child(small_text(shell::window_text(view, "editor.unsaved"), slot::accent));
            break;
        case EditorNotice::ChangedOnDisk:
            left = std::move(left).child(small_text(shell::window_text(view, "editor.external_changed"), slot::danger));
            break;
        case EditorNotice::None:
            break;
    }
    if (doc.read_only)
        left = std::move(left).child(small_text(shell::window_text(view, "editor.readonly"), slot::text_faint));
    return left;
}

ui::Div save_button(const RootView& view, RootContext& cx, bool modified) {
    return ui::div()
        .id("editor-save")
        .whitespace_nowrap()
        .padding_x(ui::rems(0.5f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .bg(theme_color(modified ? slot::accent : slot::selected))
        .text_color(theme_color(modified ? slot::accent_text : slot::text_faint))
        .cursor(ui::Cursor::PointingHand)
        .hover({.opacity = kHoverOpacity})
        .child(ui::text(shell::window_text(view, "editor.save")))
        // The save changes the header (the notice, the button's look) in every outcome: always redrawn.
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, Redraw::Yes, [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext& rcx) {
                v.save_editor_file(rcx);
            }));
}

ui::Div close_button(const RootView& view, RootContext& cx) {
    return ui::div()
        .id("editor-close")
        .whitespace_nowrap()
        .padding_x(ui::rems(0.5f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .text_color(theme_color(slot::text_faint))
        .cursor(ui::Cursor::PointingHand)
        .hover({.background = theme_color(slot::hover), .text_color = theme_color(slot::text_secondary)})
        .child(ui::text(shell::window_text(view, "viewer.close")))
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, Redraw::Yes, [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                handlers::request_close_editor_file(v);
            }));
}

ui::Div header(const RootView& view, RootContext& cx, const vantorel_core::EditorDoc& doc) {
    ui::Div right = ui::div().flex().flex_row().items_center().gap(ui::rems(0.5f)).flex_shrink(0);
    if (!doc.read_only)
        right = std::move(right).child(save_button(view, cx, editor_modified(doc)));
    right = std::move(right).child(close_button(view, cx));
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .justify_between()
        .gap(ui::rems(0.5f))
        .flex_shrink(0)
        .padding_x(ui::rems(0.75f))
        .padding_y(ui::rems(0.5f))
        .bg(theme_color(slot::panel))
        .border_widths({0, 0, 0, 1})
        .border_color(theme_color(slot::divider))
        .child(header_left(view, doc))
        .child(std::move(right));
}

ui::Div body(RootView& view, ui::Window& window, RootContext& cx, std::shared_ptr<const LineStarts> starts) {
    ui::Div body = ui::div()
                       .id("editor-body")
                       .relative_position()
                       .flex()
                       .flex_col()
                       .flex_1()
                       .min_h(ui::px(0))
                       .p(ui::rems(0.75f))
                       .on_mouse_down(ui::MouseButton::Left,
                                      handlers::listener<ui::MouseDownEvent>(
                                          cx, Redraw::No,
                                          [](RootView& v, const ui::MouseDownEvent&, ui::Window&, RootContext& rcx) {
                                              if (handlers::focus_editor_body(v)) rcx.notify();
                                          }));
    if (shell::editor_is_active(view))
        body = std::move(body).child(view.text_input_element(cx));
    // The list builds its lines while it lays out, after this render's context is gone; they reach the
    // view through its handle and share this frame's table.
    dialogs::EditorLineContext lines{std::move(starts), view.open_file->buffer.text.size(), cx.weak_entity(),
                                     handlers::place_editor_cursor, handlers::drag_editor_selection};
    auto render_line = [lines = std::move(lines), window = &window, app = &cx.app()](std::size_t index) {
        return dialogs::render_editor_line(index, lines, *window, *app).id(ui::ElementId("editor-line", index));
    };
    return std::move(body).child(
        ui::list(view.editor_list_state, std::move(render_line))
            .id("editor-lines")
            .flex_1()
            .min_h(ui::px(0))
            .min_w(ui::px(0)));
}

}  // namespace

bool editor_modified(const vantorel_core::EditorDoc& doc) {
    return handlers::holds_unsaved_text(doc);
}

EditorNotice editor_notice(const vantorel_core::EditorDoc& doc) {
    if (doc.external_change) return EditorNotice::ChangedOnDisk;
    return editor_modified(doc) ? EditorNotice::Unsaved : EditorNotice::None;
}

void sync_editor_lines(RootView& view, const LineStarts& starts) {
    const auto count = static_cast<std::int64_t>(starts.size());
    const vantorel_core::EditBuffer& buffer = view.open_file->buffer;
    const std::size_t caret_line = starts.empty() ? 0 : line_of_offset(starts, buffer.cursor());
    const std::pair<std::size_t, std::size_t> caret{buffer.cursor(), buffer.text.size()};
    bool follow_caret = caret != view.editor_caret_followed;
    if (count != view.editor_line_count) {
        // A file just opened shows its first lines (the caret, at the text's end, is followed from the first
        // key on); a new line count keeps the view where it was, around the caret, instead of jumping to the
        // first line.
        const bool opened = view.editor_line_count < 0;
        if (opened)
            view.editor_list_state.reset(starts.size());
        else
            view.editor_list_state.reset_keeping_position(starts.size());
        view.editor_line_count = count;
        follow_caret = !opened;
        if (opened) view.editor_caret_followed = caret;
    }
    if (follow_caret) {
        // Typing, the arrows, the page keys and a click all move the caret or the text: its line is
        // scrolled into view.
        view.editor_list_state.scroll_to_reveal_item(caret_line);
        view.editor_caret_followed = caret;
    }
    if (shell::editor_is_active(view) && !starts.empty())
        view.editor_list_state.remeasure(caret_line);
}

ui::Div render_editor_pane(RootView& view, ui::Window& window, RootContext& cx) {
    if (!view.open_file) return ui::div();
    std::shared_ptr<const LineStarts> starts = cached_line_starts(view.editor_line_cache, view.open_file->buffer.text);
    sync_editor_lines(view, *starts);
    // Sized to the whole pane area as well, whether that area lays out as a flex column or a block.
    return ui::div()
        .flex()
        .flex_col()
        .flex_1()
        .min_h(ui::px(0))
        .size_full()
        .child(header(view, cx, *view.open_file))
        .child(body(view, window, cx, std::move(starts)));
}

}  // namespace vantorel::panes
