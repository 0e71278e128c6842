/*
 * Changes the root view in answer to the sidebar. Panels and menus are plain field changes, while
 * opening or archiving a session has to agree with the other panes and windows.
 * open_session_in_active_pane carries the most: it looks for a pane that already shows the
 * session, and when there is none it saves, leaves the running turn, relabels the pane and loads
 * the messages. go_to_waiting_request falls back to it for a request that waits in no pane. Rows
 * name projects by their index in view.projects, which can shift, so longer operations go on with
 * the project's name.
 */
#include "handlers/sidebar_handlers.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "handlers/open_with_shell.hpp"
#include "state/root_view.hpp"
#include "state/session_registry.hpp"
#include "state/window_services.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/store/project_keys.hpp"

namespace vantorel::handlers {

void toggle_left_panel(RootView& view) {
    view.left_panel_open = !view.left_panel_open;
    view.save_ui_settings();
}

void open_project_folder(RootView& view, RootContext& cx) {
    view.pick_folder(view.active_pane, cx);
}

void select_pane_row(RootView& view, std::size_t slot, RootContext& cx) {
    // Only a slot that exists and has no folder asks for one; an index past pane_roots goes on to
    // switch_pane.
    if (slot < view.pane_roots.size() && !view.pane_roots[slot]) {
        view.pick_folder(slot, cx);
        return;
    }
    view.switch_pane(slot);
}

void open_pairing_dialog(RootView& view) {
    view.pair_dialog_open = true;
    view.pair_code.clear();
    view.pair_failure.reset();
    // Emptied before the new request starts, so a code left from an earlier opening is not taken
    // for the new one.
    view.pair_code_slot->store(std::nullopt);
    const shell::WindowServices& services = shell::installed_window_services();
    if (!view.remote_access) {
        view.remote_access = true;
        view.save_ui_settings();
        if (services.start_relay_node) services.start_relay_node();
    }
    // The task holds its own copies of the request function and the slot, not the view; the code
    // comes back through the slot.
    if (services.start_thread && services.request_pair_code)
        services.start_thread([request = services.request_pair_code, slot = view.pair_code_slot] { request(slot); });
}

void open_settings_panel(RootView& view) {
    view.settings_open = true;
}

void toggle_project_expanded(RootView& view, std::size_t project) {
    view.project_menu.reset();
    if (project < view.projects.size()) view.projects[project].expanded = !view.projects[project].expanded;
}

void toggle_project_menu(RootView& view, std::size_t project) {
    // An empty project_menu equals no index, so the first press opens the menu, and a press on
    // another row moves it there.
    if (view.project_menu == project)
        view.project_menu.reset();
    else
        view.project_menu = project;
}

void unregister_project(RootView& view, std::size_t project) {
    view.remove_project(project);
    // The menu is held as an index, which after the removal could name the project that moved up
    // into the gap.
    view.project_menu.reset();
}

void reveal_project_folder(RootView& view, const std::string& folder, RootContext& cx) {
    open_with_shell_from_window(folder, cx);
    view.project_menu.reset();
}

void open_session_in_active_pane(RootView& view, const std::string& label, std::size_t project) {
    // Stays empty when the index is gone and the active pane has no folder either.
    std::string project_name;
    if (project < view.projects.size())
        project_name = view.projects[project].name;
    else if (std::optional<std::string> folder = view.active_pane_root())
        project_name = vantorel_core::project_key(*folder);
    // One session is shown in one pane of the program only: a second copy would store over the first one's
    // messages. The pane that shows it comes forward, in this window or in another.
    if (const std::optional<std::size_t> shown = view.pane_showing_session(project_name, label);
        shown && *shown != view.active_pane) {
        // A session shown in the active pane itself does not stop here but goes on to the steps
        // below.
        view.switch_pane(*shown);
        return;
    }
    // The index `project` belongs to this window's list, so the other view looks the project up by
    // name in its own.
    const auto open_there = [&](RootView& holder) {
        open_session_in_active_pane(holder, label, holder.find_or_add_project(project_name));
    };
    if (shell::show_session_open_elsewhere(view, project_name, label, open_there)) return;

    // Saving and leaving the turn both come before session_label changes, while the view still
    // names the conversation being left.
    view.save_state();
    const std::size_t active = view.active_pane;
    view.leave_turn_session(active, shell::LeaveTurn::KeepRunning);

    view.session_label = label;
    // Opening a session after going back drops the entries ahead of the cursor: with A, B, C and
    // the cursor on B (1), opening D leaves A, B, D and the cursor on 2.
    if (!view.session_history.empty() && view.session_history_cursor + 1 < view.session_history.size())
        view.session_history.resize(view.session_history_cursor + 1);
    view.session_history.push_back(label);
    view.session_history_cursor = view.session_history.size() - 1;

    // The stored messages are read only when no detached turn was taken back for this session.
    if (!view.resume_detached_turn(shell::TurnOrigin{project_name, label}))
        show_stored_conversation(view, vantorel_core::load_session_messages(project_name, label));
    view.suggestions.clear();
    view.mentioned_files.clear();
    view.timeline_selection.reset();
    view.expanded_texts.clear();
    view.save_state();
}

void go_to_waiting_request(RootView& view, const shell::WaitingRequest& request) {
    if (request.other_window) {
        if (request.pane) {
            shell::show_pane_elsewhere(view, request);
        } else {
            const auto open_there = [&](RootView& holder) {
                open_session_in_active_pane(holder, request.session, holder.find_or_add_project(request.project));
            };
            shell::show_session_open_elsewhere(view, request.project, request.session, open_there);
        }
        return;
    }
    if (request.pane) {
        // The request may be older than the present layout, so a pane that is gone is ignored.
        if (*request.pane < view.pane_count()) view.switch_pane(*request.pane);
        return;
    }
    open_session_in_active_pane(view, request.session, view.find_or_add_project(request.project));
}

void show_stored_conversation(RootView& view, std::vector<vantorel_core::ChatMessage> stored) {
    // Were the page 50, then 120 stored messages would split into 70 older and 50 shown, and 30
    // would all be shown with none older.
    const std::size_t shown = std::min(stored.size(), vantorel_core::kOlderMessagesPage);
    const auto first_shown = stored.end() - static_cast<std::ptrdiff_t>(shown);
    view.older_messages.assign(std::make_move_iterator(stored.begin()), std::make_move_iterator(first_shown));
    view.messages.assign(std::make_move_iterator(first_shown), std::make_move_iterator(stored.end()));
}

void archive_session(RootView& view, std::size_t project, std::size_t session, const std::string& label) {
    if (project >= view.projects.size()) return;
    const std::vector<std::string>& sessions = view.projects[project].sessions;
    // If "b" was listed in front of "a" since the frame, a click on row 0 meant for "a" finds "b"
    // there and nothing is deleted.
    if (session >= sessions.size() || sessions[session] != label) return;
    // A copy, because the calls below can change the project list; from here on the name and label
    // are used instead of the indexes.
    const std::string project_name = view.projects[project].name;
    // Its turns stop first and no pane keeps it, in any window: a turn's end or a later save would otherwise
    // write the session and its index entry back.
    shell::let_go_of_session_everywhere(view, project_name, label);
    // Found again by its label: letting go saved the window, which may have listed a session in front.
    for (vantorel_core::SidebarProject& listed : view.projects)
        if (listed.name == project_name) std::erase(listed.sessions, label);
    // Deleted now, and again by the writer behind every save queued before, so none of them brings it back.
    vantorel_core::delete_session(project_name, label);
    view.retired_sessions.emplace_back(project_name, label);
    view.save_state();
}

}  // namespace vantorel::handlers
