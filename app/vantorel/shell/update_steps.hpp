#pragma once
// The named steps of one window update (`pump_events`), in the order the step runs them. Each step's own
// condition decides whether it does any work; an idle window's step allocates nothing.

#include <string>

#include "state/root_view.hpp"

namespace platform::ui {
class PlatformServices;
}

namespace vantorel::shell::update_steps {

// Some pane's command-line session has a turn open.
bool command_line_busy(const RootView& view);

// Turn ends of built-in panes: title and suggestions of the active pane's turn, queued messages sent (the
// panes' drafts kept), the save. True when some turn ended (the step then saved).
bool handle_turn_ends(RootView& view);
// Ends of detached turns: each ended turn's last text is stored in its own session, then the window lets go
// of it. True when some ended (the step then saved).
bool finish_detached_turns(RootView& view);
// While a turn runs in any pane: a save at once, then every 30 s.
void save_during_long_turn(RootView& view, Instant now);

// Sends `text` from the active pane as if typed there; the composer's draft and its mentioned files are put
// aside for the send and restored afterwards. True when the pane took the text (sent it, or queued it behind
// its running turn).
bool send_in_active_pane(RootView& view, const std::string& text);

// The phone: the pending approval mirrored (and announced once), remote sends routed to their panes, remote
// answers delivered, the pairing code picked up.
void mirror_permission_request(RootView& view);
void route_remote_sends(RootView& view);
void deliver_remote_answers(RootView& view);
void take_pair_code(RootView& view);

// A command-line session id of a phone's send ("claude:" or "codex:" and the agent's id) is used only when
// the agent's id is a plain session id: ASCII letters, digits, "-" and "_", not beginning with "-", at most
// 128 bytes. It becomes an argument of the agent's command line.
bool is_plain_session_id(std::string_view id);

// "workspace.json": an outside change reloaded (true) unless the window has unsaved edits; the window's
// edits merged into the file as it is under the file lock, taken without waiting (true when the window now
// shows more than its own edits: what other writers added meanwhile).
bool reload_changed_workspace(RootView& view, Instant now);
bool save_workspace(RootView& view, Instant now);
// Once a minute of the local clock: today's timed events 0 to 15 minutes ahead, each announced once.
void fire_calendar_reminders(RootView& view, platform::ui::PlatformServices& desktop);
// The dashboard job started while its tab shows a project with a dashboard; its completion taken (true
// when it finished in this step).
void trigger_dashboard_refresh(RootView& view);
bool take_dashboard_completion(RootView& view);

// What the steps before the redraw decision saw.
struct StepOutcome {
    bool events_applied = false;
    bool command_line_busy = false;
    bool workspace_reloaded = false;
    bool dashboard_finished = false;
    bool toast_counted = false;  // a toast was up at the start of the count (also the step that removes it)
    std::uint64_t old_tick = 0;
};
// Whether the step redraws the window; keeps `any_pane_busy`, `release_seen` and `frame_stamp` current.
bool redraw_needed(RootView& view, const StepOutcome& outcome, Instant now);

}  // namespace vantorel::shell::update_steps
