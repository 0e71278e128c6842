#pragma once
// What the left sidebar's controls do: the collapse button, the bottom bar, the pane rows, the project rows
// with their action menu, and the stored-session rows. Each runs as an update of the window's root view;
// the caller asks for the redraw.

#include <cstddef>
#include <string>
#include <vector>

#include "listeners/listener_frame.hpp"
#include "state/session_registry.hpp"
#include "vantorel_core/store/chat_records.hpp"

namespace platform::ui {
class PlatformServices;
}

namespace vantorel::handlers {

// "collapse-left", the "expand-left" strip and the left-panel shortcut: flips the sidebar and saves the choice.
void toggle_left_panel(RootView& view);
// "open-project": the folder picker for the active pane.
void open_project_folder(RootView& view, RootContext& cx);
// A pane row: a pane without a folder asks for one (the active pane stays); any other becomes active.
void select_pane_row(RootView& view, std::size_t slot, RootContext& cx);
// "📱": opens the pairing dialog with an empty code; switches remote access on (saved, the relay node
// started) when it was off; then asks for a new code in the background.
void open_pairing_dialog(RootView& view);
// "⚙": opens the settings panel.
void open_settings_panel(RootView& view);

// A click on a project row: the menu closes, then the project folds or unfolds.
void toggle_project_expanded(RootView& view, std::size_t project);
// A right press on a project row: opens that project's menu, or closes it when it is already open there.
void toggle_project_menu(RootView& view, std::size_t project);
// "✕" of a row and the menu's remove item: the project leaves the list (its sessions stay stored).
void unregister_project(RootView& view, std::size_t project);
// The menu's open-folder item: the folder opened with the desktop's program; its failure shows in the toast.
void reveal_project_folder(RootView& view, const std::string& folder, RootContext& cx);

// A session row: a session another pane shows already makes that pane active, in this window or in another
// (which comes forward; a turn that runs on there for the session is taken back there); else the active pane's turn
// goes on bound to the session it leaves, and the pane shows the stored session `label` of project
// `project` (the active pane's folder names the project once that index is gone), with its older messages
// as older history, or takes back the turn that runs detached for it. Records it in the session history,
// drops what belonged to the previous conversation (follow-ups, attachments, selection, expanded texts) and
// saves before and after.
void open_session_in_active_pane(RootView& view, const std::string& label, std::size_t project);
// Shows a stored conversation in the active pane: its last page of messages, the earlier ones as older
// history that scrolling up or "load more" brings back.
void show_stored_conversation(RootView& view, std::vector<vantorel_core::ChatMessage> stored);
// "🗄": deletes the stored session at (`project`, `session`) when that entry still holds `label`, so a list
// that changed since the frame never deletes another conversation. Its running turns stop first and no pane
// of any window keeps it, so nothing writes it back.
void archive_session(RootView& view, std::size_t project, std::size_t session, const std::string& label);
// The notice of a request waiting elsewhere: shows the pane it waits in, or opens the session whose turn
// asks, in this window or in the one it waits in.
void go_to_waiting_request(RootView& view, const shell::WaitingRequest& request);

}  // namespace vantorel::handlers
