/*
 * Builds the rows of the workspace views dialog by walking the tab display order. For each tab it
 * asks the file system whether the rulebook is there and puts either a faint note or a Generate
 * button at the right end. A click passes the tab to the workspace handler with a redraw, and the
 * next render looks at the disk again, so no record of what was created is held here.
 */
#include "dialogs/workspace_views.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include "handlers/dialog_rows.hpp"
#include "handlers/workspace_handlers.hpp"
#include "platform/ui/label_style.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "widgets/answer_buttons.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using vantorel_core::WorkspaceTab;

namespace {

// Any entry under the rulebook's name counts, a folder too; any error counts as none.
bool rulebook_exists(const std::optional<std::string>& folder, WorkspaceTab kind) {
    // Without a folder there is no path to build, so the disk is not touched.
    if (!folder)
        return false;
    std::error_code error;
    // `symlink_status` does not follow a link, so a link whose target is gone still counts as an
    // entry. The overload with an error code reports a failed lookup through `error` instead of
    // throwing in the middle of a render.
    const std::filesystem::file_status entry =
        std::filesystem::symlink_status(handlers::rulebook_path(*folder, kind), error);
    return !error && std::filesystem::exists(entry);
}

ui::Div generate_button(const shell::RootView& root, WorkspaceTab kind, std::size_t row,
                        handlers::RootContext& cx) {
    const std::string label = shell::window_text(root, "common.generate");
    return composer::accept_answer_button(ui::ElementId("ws-view-gen", row), label)
        .flex_none()
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, handlers::Redraw::Yes,
            [kind](shell::RootView& view, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                // The callback holds a copy of the tab kind and takes the view as an argument,
                // because it runs after the render that made it.
                handlers::generate_workspace_view(view, kind);
            }));
}

}  // namespace

std::vector<ui::Element> render_workspace_views_rows(const std::optional<std::string>& folder,
                                                     const shell::RootView& root, handlers::RootContext& cx) {
    std::vector<ui::Element> rows;
    rows.reserve(vantorel_core::kWorkspaceTabDisplayOrder.size());
    for (std::size_t row = 0; row < vantorel_core::kWorkspaceTabDisplayOrder.size(); ++row) {
        const WorkspaceTab kind = vantorel_core::kWorkspaceTabDisplayOrder[row];
        // An owned string, because the description's key is formed below by appending ".desc" to
        // the title's key.
        const std::string key(handlers::workspace_tab_label_key(kind));
        // Both forms refuse to shrink, so a narrow dialog takes the width from the text column and
        // not from the note or the button.
        ui::Element right = rulebook_exists(folder, kind)
                                ? ui::div()
                                      .flex_none()
                                      .text_size(ui::rems(0.75f))
                                      .text_color(theme_color(slot::text_faint))
                                      .child(ui::text(shell::window_text(root, "ws.views.created")))
                                      .into_element()
                                : generate_button(root, kind, row, cx).into_element();
        // The row's id uses the display position, as the Generate button's does under a different
        // name. The text column's minimum width of 0 lets it become narrower than its content,
        // which the truncated title needs in order to be cut instead of pushing the right side
        // out. The highlight follows the root view's active tab, whether or not that tab's
        // rulebook exists.
        rows.push_back(ui::div()
                           .id(ui::ElementId("ws-view", row))
                           .flex()
                           .flex_row()
                           .items_center()
                           .justify_between()
                           .gap(ui::rems(0.5f))
                           .padding_x(ui::rems(0.5f))
                           .padding_y(ui::rems(0.25f))
                           .rounded(ui::rems(0.375f))
                           .when(kind == root.workspace_tab,
                                 [](ui::Div d) { return std::move(d).bg(theme_color(slot::selected)); })
                           .child(ui::div()
                                      .flex()
                                      .flex_col()
                                      .flex_1()
                                      .min_w(ui::px(0))
                                      .child(ui::truncate(ui::div())
                                                 .text_size(ui::rems(0.875f))
                                                 .font_weight(ui::FontWeight::Medium)
                                                 .text_color(theme_color(slot::text))
                                                 .child(ui::text(shell::window_text(root, key))))
                                      .child(ui::div()
                                                 .text_size(ui::rems(0.75f))
                                                 .text_color(theme_color(slot::text_faint))
                                                 .child(ui::text(shell::window_text(root, key + ".desc")))))
                           .child(std::move(right)));
    }
    return rows;
}

}  // namespace vantorel::dialogs
