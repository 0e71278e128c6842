/*
 * Builds the popup menu for one file as a column of items, each made in two steps:
 * render_file_menu_item gives the look and with_action attaches the click. Drawing changes no
 * state; the clicks call handlers with copies of the path, folder or name taken when the menu was
 * built. The installed editors are searched for during the build, so every render of an open menu
 * looks through PATH again.
 */
#include "sidebar/file_menu.hpp"

#include <filesystem>
#include <vector>

#include "handlers/side_panel_handlers.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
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

using ItemAction = std::function<void(RootView&, ui::Window&, RootContext&)>;

// Wraps an action that has no use for the click event into a listener that drops it, and asks for
// a redraw after each click. The action is moved into the listener, which then owns everything the
// action captured.
ui::Div with_action(ui::Div item, const handlers::RootHandle& root, ItemAction action) {
    return std::move(item).on_click(handlers::listener<ui::ClickEvent>(
        root, Redraw::Yes, [action = std::move(action)](RootView& v, const ui::ClickEvent&, ui::Window& w,
                                                        RootContext& rcx) { action(v, w, rcx); }));
}

}  // namespace

// The caller keeps the cursor between calls and starts it at 0. If only "cursor" and "zed" are
// found, the first call returns row 1 and leaves the cursor at 2, the second returns row 3 and
// leaves it at 4, and the third tests row 4 and returns none with the cursor at 5.
std::optional<ExternalEditor> installed_editors_next(std::size_t& cursor) {
    while (cursor < EXTERNAL_EDITORS.size()) {
        // The cursor moves on before the test, so a row whose command is not found is skipped for
        // good and the loop always ends.
        const ExternalEditor& editor = EXTERNAL_EDITORS[cursor++];
        if (handlers::find_program_on_path(editor.command)) return editor;
    }
    return std::nullopt;
}

ui::Div render_file_menu_item(ui::ElementId id, std::string glyph, std::string label) {
    // The glyph sits in a column of fixed width that does not shrink, so the labels line up
    // although the glyphs differ in width.
    return ui::div()
        .id(std::move(id))
        .flex()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(0.5f))
        .rounded(ui::rems(0.375f))
        .text_color(theme_color(slot::text_secondary))
        .hover({.background = theme_color(slot::hover)})
        .child(ui::div()
                   .w(ui::px(16))
                   .flex_none()
                   .text_color(theme_color(slot::text_faint))
                   .child(ui::text(std::move(glyph))))
        .child(ui::text(std::move(label)));
}

// Takes a root handle rather than a context, and the path by reference; each listener therefore
// captures its own copy of the strings it needs, because it runs after this call has returned.
ui::Div render_file_menu(const RootView& view, const std::string& rel_path, const handlers::RootHandle& root) {
    auto label = [&](std::string_view key) { return std::string(vantorel_core::i18n_lookup(view.language, key)); };
    // Splits the path for the two prompts below: "src/ui/a.txt" gives the folder "src/ui" and the
    // name "a.txt". A file at the top has no parent part, so its folder is the empty string.
    const std::filesystem::path relative(rel_path);
    const std::string folder = relative.parent_path().generic_string();
    const std::string name = relative.filename().string();

    // Absolute placement takes the menu out of the layout flow, so opening it does not push the
    // rows below it down.
    ui::Div menu = menu_shadows(ui::div()
                                    .absolute()
                                    .top(ui::px(22))
                                    .left(ui::px(16))
                                    .min_w(ui::px(190))
                                    .flex()
                                    .flex_col()
                                    .bg(theme_color(slot::panel))
                                    .border(1, theme_color(slot::border))
                                    .rounded(ui::rems(0.375f)))
                       .p(ui::rems(0.25f))
                       .text_size(ui::rems(0.875f));

    menu = std::move(menu).child(with_action(render_file_menu_item({"fm-inapp", 0}, "📝", label("filemenu.inapp")), root,
                                             [rel_path](RootView& v, ui::Window&, RootContext& rcx) {
                                                 handlers::open_file_in_editor(v, rel_path, rcx);
                                             }));
    menu = std::move(menu).child(
        with_action(render_file_menu_item({"fm-default", 0}, "🗔", label("filemenu.default")), root,
                    [rel_path](RootView& v, ui::Window&, RootContext& rcx) {
                        handlers::open_file_with_default_app(v, rel_path, rcx);
                    }));
    // Two counters with different jobs: the cursor counts table rows tested, found counts editors
    // shown. Editors at rows 1 and 3 therefore get the ids ("fm-ed", 0) and ("fm-ed", 1), without
    // gaps.
    std::size_t cursor = 0;
    std::uint64_t found = 0;
    while (std::optional<ExternalEditor> editor = installed_editors_next(cursor)) {
        // The command is copied into a string for the listener, as the editor variable is replaced
        // on each pass of the loop.
        menu = std::move(menu).child(with_action(
            render_file_menu_item({"fm-ed", found++}, "↗", std::string(editor->label)), root,
            [rel_path, command = std::string(editor->command)](RootView& v, ui::Window&, RootContext&) {
                handlers::open_file_in_external_editor(v, rel_path, command);
            }));
    }
    menu = std::move(menu).child(with_action(render_file_menu_item({"fm-reveal", 0}, "📂", label("filemenu.reveal")),
                                             root, [rel_path](RootView& v, ui::Window&, RootContext& rcx) {
                                                 handlers::reveal_file_in_explorer(v, rel_path, rcx);
                                             }));
    menu = std::move(menu).child(
        ui::div().h(ui::px(1)).mt(ui::rems(0.25f)).mb(ui::rems(0.25f)).bg(theme_color(slot::divider)));
    // This item acts on the folder, not on the file: the prompt starts in the directory that holds
    // the clicked file.
    menu = std::move(menu).child(with_action(render_file_menu_item({"fm-new", 0}, "➕", label("filemenu.new")), root,
                                             [folder](RootView& v, ui::Window&, RootContext&) {
                                                 handlers::start_new_file_prompt(v, folder);
                                             }));
    // The prompt gets the bare name besides the full relative path, so it need not split the path
    // again.
    menu = std::move(menu).child(
        with_action(render_file_menu_item({"fm-rename", 0}, "✏︎", label("filemenu.rename")), root,
                    [rel_path, name](RootView& v, ui::Window&, RootContext&) {
                        handlers::start_rename_prompt(v, rel_path, name);
                    }));
    // The colour is set after the item is built and so replaces the ordinary label colour; the
    // glyph keeps the faint colour set on its own element.
    menu = std::move(menu).child(
        with_action(render_file_menu_item({"fm-delete", 0}, "🗑", label("filemenu.delete"))
                        .text_color(theme_color(slot::warning)),
                    root, [rel_path](RootView& v, ui::Window&, RootContext& rcx) {
                        handlers::delete_file_to_recycle_bin(v, rel_path, rcx);
                    }));
    return ui::deferred(std::move(menu), 0);
}

}  // namespace vantorel::sidebar
