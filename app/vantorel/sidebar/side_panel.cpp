/*
 * Builds the right-hand panel for each frame from the state kept in the root view. The active
 * tab's body is made first and then set under the header; the Files body hands its list a callback
 * that builds one row at a time by index. Rows work on a copy of the entries shared through
 * `TreeRows`, and reach the live view through the root handle for what is expanded, mentioned or
 * has its menu open. Clicks change nothing here: listeners pass them to the handlers and ask for a
 * redraw, and the next frame shows the result.
 */
#include "sidebar/side_panel.hpp"

#include <algorithm>
#include <fmt/core.h>
#include <utility>

#include "dashboard/data_source.hpp"
#include "file_tree/file_tree.hpp"
#include "handlers/side_panel_handlers.hpp"
#include "platform/ui/list.hpp"
#include "platform/ui/window.hpp"
#include "sidebar/file_menu.hpp"
#include "sidebar/review_view.hpp"
#include "state/shortcut_labels.hpp"
#include "style/row_style.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::sidebar {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using shell::RootView;

namespace {

ui::Div header(const RootView& view, const RootContext& cx) {
    ui::Div bar = ui::div()
                      .flex()
                      .flex_row()
                      .items_center()
                      .gap(ui::rems(0.25f))
                      .flex_none()
                      .h(ui::px(36))
                      .padding_x(ui::rems(0.5f))
                      .bg(theme_color(slot::panel))
                      .border_widths({.bottom = 1})
                      .border_color(theme_color(slot::divider));
    // In a narrow panel the collapse button's key hint is cut first: the tabs keep their whole labels.
    bar = std::move(bar).child(
        ui::div()
            .id("collapse-right")
            .flex()
            .flex_row()
            .items_center()
            .flex_shrink(1)
            .min_w(ui::px(0))
            .gap(ui::rems(0.25f))
            .padding_x(ui::rems(0.25f))
            .rounded(ui::rems(0.375f))
            .text_size(ui::rems(0.75f))
            .text_color(theme_color(slot::text_faint))
            .hover({.background = theme_color(slot::hover), .text_color = theme_color(slot::text_secondary)})
            .child(ui::truncate(ui::div()).child(ui::text(fmt::format(
                "({})", shell::shortcut_label(view, vantorel_core::ShortcutAction::RightPanel)))))
            .child(ui::div().flex_none().child(ui::text("▶")))
            .on_click(handlers::listener<ui::ClickEvent>(
                cx, Redraw::Yes, [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                    handlers::toggle_side_panel(v);
                })));
    // A label's position is its tab number: 0 is Files and 1 is Review. `render_side_panel` tests
    // for the same numbers, so a reordering here has to be matched there, and a third label also
    // needs the loop bound raised.
    const char* labels[] = {"Files", "Review"};
    for (std::uint8_t tab = 0; tab < 2; ++tab) {
        const bool active = view.side_panel_tab == tab;
        bar = std::move(bar).child(
            ui::div()
                .id({"side-tab", tab})
                .flex_none()
                .whitespace_nowrap()
                .padding_x(ui::rems(0.5f))
                .padding_y(ui::rems(0.25f))
                .rounded(ui::rems(0.375f))
                .text_size(ui::rems(0.75f))
                .text_color(theme_color(active ? slot::text : slot::text_muted))
                .when(active, [](ui::Div d) { return std::move(d).bg(theme_color(slot::selected)); })
                .hover({.background = theme_color(slot::hover)})
                .child(ui::text(labels[tab]))
                .on_click(handlers::listener<ui::ClickEvent>(
                    cx, Redraw::Yes, [tab](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                        // `tab` is captured by value because the click comes long after the loop
                        // has ended; a reference would dangle.
                        handlers::select_side_tab(v, tab);
                    })));
    }
    return bar;
}

// Takes the view as mutable because it updates the list's scroll state and the row count it was
// last reset for.
ui::Div files_body(RootView& view, const RootContext& cx) {
    const std::vector<const file_tree::FileEntry*> visible = view.file_tree.visible_entries();
    // With nothing to list, this returns before the list state and `file_list_key` are touched, so
    // both keep what the last non-empty frame left in them.
    if (visible.empty())
        return empty_state(view.language, "📂", "files.empty");
    // The entries are copied because the row callback outlives this call, while the pointers from
    // `visible_entries` are used only here. One shared vector serves every row, so copying the
    // callback copies a pointer and not the entries.
    auto copies = std::make_shared<std::vector<file_tree::FileEntry>>();
    copies->reserve(visible.size());
    for (const file_tree::FileEntry* entry : visible) copies->push_back(*entry);
    // Taken before `copies` is moved into `rows` below, after which it is null.
    const std::uint64_t count = copies->size();
    // Rows opened, closed or listed keep the rows above them, so the view stays where the reader left it;
    // another project starts at its top (`show_project`).
    if (count != view.file_list_key) {
        // Only a change in the number of rows gets here. Opening a folder with 5 visible children
        // in a list of 20 makes the count 25 and resets the list to 25 rows; a frame that still
        // has 20 leaves the state alone, though its callback reads the new copies.
        view.side_list_state.reset_keeping_position(copies->size());
        view.file_list_key = count;
    }
    TreeRows rows = std::move(copies);
    ui::Div list = ui::list(view.side_list_state,
                            [rows = std::move(rows), root = cx.weak_entity()](std::size_t index) {
                                // Runs when the list asks for a row, so it may hold no reference
                                // to `view` or `cx`. It owns its share of the rows and a weak
                                // handle to the root instead.
                                return render_project_tree(rows, index, root);
                            })
                       .flex_grow(1)
                       .flex_shrink(1)
                       .flex_basis(ui::px(0))
                       .min_h(ui::px(0));
    // An uncut tree needs no notice, so the list itself is the body.
    if (!view.file_tree.cut()) return list;
    // A project larger than the scan's limit says how much of it the tree holds; the picker and the
    // mention list still search all of it.
    const std::string shown_of = vantorel_core::i18n_lookup_with2(
        view.language, "files.shown_of",
        dashboard::group_thousands(static_cast<std::int64_t>(view.file_tree.entries.size())),
        dashboard::group_thousands(static_cast<std::int64_t>(view.file_tree.found)));
    // The wrapper repeats the list's flex settings, so it fills the same space in the panel that
    // the bare list would. Inside it the notice keeps its own height and the list takes what
    // remains.
    return ui::div()
        .flex()
        .flex_col()
        .flex_grow(1)
        .flex_shrink(1)
        .flex_basis(ui::px(0))
        .min_h(ui::px(0))
        .child(ui::truncate(ui::div())
                   .id("files-cut")
                   .flex_none()
                   .padding_x(ui::rems(0.5f))
                   .padding_y(ui::rems(0.25f))
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_faint))
                   .child(ui::text(shown_of)))
        .child(std::move(list));
}

}  // namespace

ui::Div render_project_tree(const TreeRows& rows, std::size_t index, const handlers::RootHandle& root) {
    // A missing vector or an index past its end gives an empty element rather than a read out of
    // bounds.
    if (!rows || index >= rows->size()) return ui::div();
    const file_tree::FileEntry& entry = (*rows)[index];
    // These defaults stand if the update below does not run its callback: a folder is then drawn
    // closed, and a file unmentioned and without a menu.
    bool expanded = false, referenced = false, menu_open = false;
    std::optional<ui::Div> menu;
    std::optional<std::string> shown_of;
    // Everything the row needs from the live view is gathered in this one step. The locals are
    // captured by reference and read right after it, so the callback must have finished by the
    // time `update` returns.
    root.update([&](RootView& view, RootContext&) {
        if (entry.is_dir) {
            expanded = view.file_tree.expanded.contains(entry.path);
            // An open folder holding more than its listing's bound says how much of it the tree shows.
            const auto cut = view.file_tree.folder_cuts.find(entry.path);
            if (expanded && cut != view.file_tree.folder_cuts.end())
                shown_of = vantorel_core::i18n_lookup_with2(
                    view.language, "files.shown_of",
                    dashboard::group_thousands(static_cast<std::int64_t>(cut->second.shown)),
                    dashboard::group_thousands(static_cast<std::int64_t>(cut->second.found)));
            // Folders stop here: mentions and the file menu belong to files alone.
            return;
        }
        referenced = std::find(view.mentioned_files.begin(), view.mentioned_files.end(), entry.path) !=
                     view.mentioned_files.end();
        // The open menu is remembered by path and not by row index, so it stays with its file when
        // rows above it appear or go.
        menu_open = view.file_menu_path == entry.path;
        if (menu_open) menu.emplace(render_file_menu(view, entry.path, root));
    });

    // The indent is 4 px plus 12 px a level: depth 0 gives 4 px and depth 3 gives 40 px.
    const float indent = 4.0f + 12.0f * static_cast<float>(entry.depth);
    ui::Div row = ui::div()
                      .id({"ft", index})
                      .w_full()
                      .relative_position()
                      .flex()
                      .flex_row()
                      .items_center()
                      .gap(ui::rems(0.25f))
                      .padding({ui::px(indent), ui::rems(0.5f), ui::rems(0.25f), ui::rems(0.25f)})
                      .rounded(ui::rems(0.375f))
                      .text_size(ui::rems(0.75f))
                      .cursor(ui::Cursor::PointingHand)
                      .hover({.background = theme_color(slot::hover)});
    // The menu goes in as the row's first child, ahead of the glyph, and is moved out of the
    // optional, which is not read again.
    if (menu) row = std::move(row).child(std::move(*menu));
    // The glyph cell is fixed at 12 px and cannot shrink, so names at the same depth start in the
    // same column whether the glyph is an arrow or a dot.
    row = std::move(row)
              .child(ui::div()
                         .w(ui::px(12))
                         .flex_none()
                         .text_color(theme_color(entry.is_dir ? slot::text_muted : slot::text_faint))
                         .child(ui::text(entry.is_dir ? (expanded ? "▾" : "▸") : "·")))
              .child(fill_ellipsis_middle(ui::div().text_color(
                                       theme_color(entry.is_dir ? slot::text_secondary : slot::text_muted)))
                         .child(ui::outside_text(entry.name)));
    // Set only for an expanded folder whose listing was cut, so files and closed folders never get
    // this text.
    if (shown_of)
        row = std::move(row).child(ui::div()
                                       .id({"ft-cut", index})
                                       .flex_none()
                                       .text_color(theme_color(slot::text_faint))
                                       .child(ui::text(*shown_of)));
    // Only files get the mention button and the right-click menu. Both listeners copy the path,
    // since they run later, when the entry that `entry` refers to may be gone.
    if (!entry.is_dir) {
        row =
            std::move(row)
                .child(
                    ui::div()
                        .id({"ft-ref", index})
                        .flex_none()
                        .padding_x(ui::rems(0.25f))
                        .rounded(ui::rems(0.375f))
                        .text_color(theme_color(referenced ? slot::accent : slot::text_faint))
                        .hover(
                            {.background = theme_color(slot::hover), .text_color = theme_color(slot::accent)})
                        .child(ui::text("＠"))
                        .on_click(handlers::listener<ui::ClickEvent>(
                            root, Redraw::Yes,
                            [path = entry.path](RootView& v, const ui::ClickEvent&, ui::Window&,
                                                RootContext&) { handlers::toggle_file_reference(v, path); })))
                .on_mouse_down(
                    ui::MouseButton::Right,
                    handlers::listener<ui::MouseDownEvent>(
                        root, Redraw::Yes,
                        [path = entry.path](RootView& v, const ui::MouseDownEvent&, ui::Window&,
                                            RootContext&) { handlers::toggle_file_menu(v, path); }));
    }
    return std::move(row).on_click(handlers::listener<ui::ClickEvent>(
        root, Redraw::Yes,
        [path = entry.path, is_dir = entry.is_dir](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext& rcx) {
            // Folders and files share this one listener; `is_dir` is copied along with the path so
            // that the handler can tell them apart without the entry.
            handlers::activate_tree_row(v, path, is_dir, rcx);
        }));
}

ui::Div render_side_panel(RootView& view, ui::Window&, ui::Context<RootView>& cx) {
    ui::Div body;
    // Only tab 1 selects Review; any other value shows Files. The Review body scrolls as a whole
    // in its own element, while the Files body has no scrolling of its own because the list inside
    // it scrolls through `side_list_state`. Both have a zero basis and a zero least height, so
    // long content scrolls instead of stretching the panel.
    if (view.side_panel_tab == 1)
        body = ui::div()
                   .id("side-panel-scroll")
                   .flex_grow(1)
                   .flex_shrink(1)
                   .flex_basis(ui::px(0))
                   .min_h(ui::px(0))
                   .overflow_y_scroll()
                   .flex()
                   .flex_col()
                   .gap(ui::rems(0.25f))
                   .p(ui::rems(0.5f))
                   .child(render_review_body(view, cx));
    else
        body = ui::div()
                   .flex_grow(1)
                   .flex_shrink(1)
                   .flex_basis(ui::px(0))
                   .min_h(ui::px(0))
                   .flex()
                   .flex_col()
                   .padding({ui::rems(0.5f), ui::rems(0.5f), ui::rems(0.25f), ui::px(0)})
                   .child(files_body(view, cx));
    // The header does not flex, so the body gets all the height below it. The width starts at 300
    // px and can shrink to 200 px, but never grows.
    return ui::div()
        .id("side-panel")
        .flex()
        .flex_col()
        // Narrower, down to its least width, where the window leaves the panes' column too little room.
        .flex_shrink(1)
        .w(ui::px(kSidePanelWidthPx))
        .min_w(ui::px(kSidePanelMinWidthPx))
        .h_full()
        .bg(theme_color(slot::bg))
        .border_widths({.left = 1})
        .border_color(theme_color(slot::divider))
        .child(header(view, cx))
        .child(std::move(body));
}

}  // namespace vantorel::sidebar
