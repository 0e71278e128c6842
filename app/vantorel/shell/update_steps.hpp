#pragma once
// The named steps of one window update (`pump_events`), in the order the step runs them. Each step's own
// condition decides whether it does any work; an idle window's step allocates nothing.

#include <cstdint>
#include <string>

#include "state/root_view.hpp"

namespace platform::ui {
class PlatformServices;
}

namespace vantorel::shell::update_steps {

// Some pane's command-line session has a turn open or a stop that still waits.
bool command_line_busy(const RootView& view);

// Turn ends of built-in panes: title and suggestions of the active pane's turn, queued messages sent (the
// panes' drafts kept), the save. True when some turn ended (the step then saved).
bool handle_turn_ends(RootView& view, Instant now);
// Ends of detached turns: each ended turn's last text is stored in its own session, then the window lets go
// of it. True when some ended (the step then saved).
bool finish_detached_turns(RootView& view);
// While a turn runs in any pane: a save at once, then every 30 s.
void save_during_long_turn(RootView& view, Instant now);

// Sends `text` from the active pane as if typed there and sent by Enter (`engine::send_composer`): a
// built-in pane's command word ("/fork") runs its command, anything else goes to the agent. The composer's
// draft and its mentioned files are put aside for the send, whose file chips are `files`, and restored
// afterwards. True when the pane took
// the text (sent it, queued it behind its running turn, or ran its command).
bool send_in_active_pane(RootView& view, const std::string& text, Instant now, std::vector<std::string> files = {});

// The phone: the pending approval mirrored (and announced once), remote sends routed to their panes, remote
// answers delivered, the pairing code picked up. The first three say whether they changed what the window
// shows: the approval shown or gone, a send or an answer taken.
bool mirror_permission_request(RootView& view);
bool route_remote_sends(RootView& view, Instant now);
bool deliver_remote_answers(RootView& view);
void take_pair_code(RootView& view);

// A command-line session id of a phone's send ("claude:" or "codex:" and the agent's id) is used only when
// the agent's id is a plain session id: ASCII letters, digits, "-" and "_", not beginning with "-", at most
// 128 bytes. It becomes an argument of the agent's command line.
bool is_plain_session_id(std::string_view id);

// "workspace.json": an outside change reloaded (true), the window's unsaved edits carried onto it; the
// window's edits handed to its planner writer, which waits for the file lock on its own thread and merges
// them into the file as it is under the lock (true when the window now shows more than its own edits, what
// other writers added meanwhile, or when the unsaved-edits notice came or went).
bool reload_changed_workspace(RootView& view, Instant now);
bool save_workspace(RootView& view, Instant now);

// What the window took back from its planner writer.
enum class PlannerTake : std::uint8_t {
    Nothing,            // nothing handed, or all of it taken back
    Waiting,            // edits handed; the writer waits for the lock
    Writing,            // the writer is writing
    Written,            // a write reached the file; the window shows the file
    WrittenWithOthers,  // the same, and the file held what others wrote meanwhile
    Failed,             // the write failed: handed again a few seconds later
    TimedOut,           // a way out's bound passed before the lock was had: nothing written
};
// The writer's finished write taken back into the window (never waits).
PlannerTake take_planner_write(RootView& view, Instant now);
// The window's edits handed to the writer when they differ from the file's copy, the writer started at the
// first; keeps the unsaved-edits notice (`workspace_unsaved_notice`) current. True when the notice changed.
bool hand_planner_edits(RootView& view, Instant now);
// Once a minute of the local clock: today's timed events 0 to 15 minutes ahead, each announced once.
void fire_calendar_reminders(RootView& view, platform::ui::PlatformServices& desktop);
// The dashboard job started while its tab shows a project with a dashboard (true when it started in this
// step, so the tab says it loads); its completion taken (true when it finished in this step).
bool trigger_dashboard_refresh(RootView& view);
bool take_dashboard_completion(RootView& view);

// Whether a slot that another thread writes and the frame shows holds another value than the step last saw
// (the installer download's status, the agents' update list, the health sample); the values are kept.
bool shown_slots_changed(RootView& view);

// What the steps before the redraw decision saw.
struct StepOutcome {
    // A step switched what the window shows without an input event (the install watch, the sign-in, the
    // phone's requests, a turn's end, the dashboard's start, a shown slot): the step redraws.
    bool state_switched = false;
    bool events_applied = false;
    bool command_line_busy = false;
    bool workspace_reloaded = false;
    bool dashboard_finished = false;
    bool cli_sessions_read = false;  // a read of the command-line agents' session files reached the window
    bool file_search_arrived = false;  // the picker's or the mention list's whole-project answer came in
    bool toast_counted = false;  // a toast was up at the start of the count (also the step that removes it)
};
// Whether the step redraws the window; keeps `any_pane_busy`, `release_seen` and `frame_stamp` current.
bool redraw_needed(RootView& view, const StepOutcome& outcome, Instant now);

}  // namespace vantorel::shell::update_steps
