/*
 * Runs the rows of the palette and file picker, and creates workspace views. The row functions
 * store the clicked position first, because the view commands they call receive no position.
 */
#include "handlers/dialog_rows.hpp"
#include "handlers/follow_ups.hpp"

#include <algorithm>

#include "handlers/workspace_handlers.hpp"
#include "state/root_view.hpp"
#include "state/window_services.hpp"
#include "state/window_text.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace vantorel::handlers {

using vantorel_core::WorkspaceTab;

void run_palette_row(RootView& view, std::size_t position, RootContext& cx) {
    view.palette_selection = position;
    view.run_palette_item(cx);
}

void open_file_picker_row(RootView& view, std::size_t position, RootContext& cx) {
    view.file_picker_selection = position;
    view.open_picked_file(cx);
}

std::optional<std::string> views_dialog_folder(const RootView& view) {
    // The dialog's own folder takes precedence over the active pane's root.
    if (view.views_dialog_root)
        return view.views_dialog_root;
    return view.active_pane_root();
}

void generate_workspace_view(RootView& view, WorkspaceTab kind) {
    // Toggled only when absent, so that a tab already present is not switched off.
    if (std::find(view.workspace_tabs.begin(), view.workspace_tabs.end(), kind) == view.workspace_tabs.end())
        view.toggle_workspace_tab(kind);
    view.workspace_tab = kind;
    // The toast depends on this result; the tab selection is saved either way.
    if (init_workspace_view(view, kind, views_dialog_folder(view).value_or(std::string())))
        show_toast_text(view, shell::window_text(view, workspace_tab_label_key(kind)) + " · " + rulebook_shown_path(kind));
    view.save_ui_settings();
}

}  // namespace vantorel::handlers
