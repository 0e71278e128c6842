#pragma once
// What a click on a row of the command palette, the file picker or the workspace views dialog does. Each
// runs as a listener on the window's root view; the caller redraws.

#include <cstddef>
#include <optional>
#include <string>

#include "listeners/listener_frame.hpp"
#include "vantorel_core/planner/workspace_tab.hpp"

namespace vantorel::handlers {

// "palette" row at list position `position`: highlights it and runs its command.
void run_palette_row(RootView& view, std::size_t position, RootContext& cx);
// "filepick" row at list position `position`: highlights it and opens its file.
void open_file_picker_row(RootView& view, std::size_t position, RootContext& cx);

// The folder the workspace views dialog works on: the folder it was opened for, else the active pane's
// folder, else none.
std::optional<std::string> views_dialog_folder(const RootView& view);

// "ws-view-gen": adds the kind to the workspace tabs when missing and shows it, writes its rulebook and the
// project's agent files into the dialog folder (nothing without one), sends "workspace.view.init", shows
// "<title> · .vantorel/<name>.md" as the toast and saves the UI settings. The dialog stays open.
void generate_workspace_view(RootView& view, vantorel_core::WorkspaceTab kind);

}  // namespace vantorel::handlers
