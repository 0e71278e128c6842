/*
 * Maps the two navigation modes onto the one flag show_workbench, so any mode but Workbench reads
 * back as Workspace.
 */
#include "handlers/set_nav_mode.hpp"

namespace vantorel::handlers {

shell::NavMode nav_mode(const shell::RootView& view) {
    return view.show_workbench ? shell::NavMode::Workbench : shell::NavMode::Workspace;
}

void set_nav_mode(shell::RootView& view, shell::NavMode mode) {
    view.show_workbench = mode == shell::NavMode::Workbench;
    view.save_ui_settings();
}

}  // namespace vantorel::handlers
