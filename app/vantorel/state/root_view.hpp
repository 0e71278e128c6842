#pragma once
// The root view of one main window: everything the window shows and does. The UI framework owns one per
// window as the window's root entity; only the UI thread touches it. Worker threads reach the window only
// through the shared slots below, of which the view holds one reference each.
//
// Members that own storage are declared in the reverse of the order in which a closing window releases
// them (C++ destroys members last-declared first): the file tree and the terminal go first, the text caches
// last. Plain members (flags, counters, sizes, times) own nothing; their place is free.
//
// Per-pane lists hold one entry per pane, index = pane index, and only ever grow (`ensure_pane_slots`): after
// the pane count falls they hold more entries than there are panes, so every reader checks an index against
// the list's own length. `pane_messages` alone may hold any number of entries: it takes saved lists as they
// are.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "account_client/account_client.hpp"
#include "account_client/sign_in.hpp"
#include "account_client/token_store.hpp"
#include "agent/bridge/bridge_event.hpp"
#include "agent/bridge/cli_session.hpp"
#include "agent/bridge/tool_card_order.hpp"
#include "agent/mcp/mcp_consent.hpp"
#include "agent/tools/approval.hpp"
#include "agent/turn/cli_update.hpp"
#include "agent/turn/jobs.hpp"
#include "conversation/numbered_choices.hpp"
#include "conversation/render_cache.hpp"
#include "conversation/segment.hpp"
#include "conversation/selectable_text.hpp"
#include "conversation/shown_text.hpp"
#include "conversation/styled_text_cache.hpp"
#include "conversation/table_grid.hpp"
#include "dashboard/dashboard_data.hpp"
#include "file_tree/file_tree.hpp"
#include "platform/ui/backend.hpp"
#include "platform/ui/entity.hpp"
#include "platform/ui/events.hpp"
#include "platform/ui/focus.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/paint_cell.hpp"
#include "platform/ui/input_handler.hpp"
#include "platform/ui/list.hpp"
#include "platform/ui/text.hpp"
#include "state/editor_line_table.hpp"
#include "state/pane_agent.hpp"
#include "state/planner_lists.hpp"
#include "state/planner_write_slot.hpp"
#include "state/project_loads.hpp"
#include "state/shared_slot.hpp"
#include "state/terminal_run.hpp"
#include "state/window_services.hpp"
#include "terminal/session.hpp"
#include "updater/hand_off.hpp"
#include "updater/update_status.hpp"
#include "vantorel_core/cli/cli_session_list.hpp"
#include "vantorel_core/cli/cli_transcripts.hpp"
#include "vantorel_core/git/git.hpp"
#include "vantorel_core/planner/workspace_store.hpp"
#include "vantorel_core/planner/workspace_tools.hpp"
#include "vantorel_core/state/app_state.hpp"
#include "vantorel_core/store/window_store.hpp"
#include "vantorel_core/text/jank.hpp"
#include "vantorel_core/text/key_binding.hpp"
#include "vantorel_core/text/taken_chords.hpp"

namespace platform::ui {
class Window;
}

namespace vantorel::shell {

using platform::ui::Instant;

// Whole rows selected in the terminal panel: the row the press began on and the row the pointer is over
// now, both rows of the visible screen (0 the top row). The rows from the smaller to the larger are
// selected, both included, whichever way the pointer went.
struct TerminalSelection {
    std::size_t anchor = 0;
    std::size_t focus = 0;
    bool operator==(const TerminalSelection&) const = default;
};

// The project tree's inline name field (the window's state keeps it with the other text fields).
using vantorel_core::RenameField;

// The permission requests a command-line agent waits on in one pane, oldest first. The composer shows the
// first with its place in the run of requests it belongs to ("2 of 3"): `answered` counts the run's
// requests already answered, and a run ends once none waits.
struct CliPermissionQueue {
    std::deque<agent::BridgeEvent::PermissionRequest> waiting;
    std::size_t answered = 0;
    bool operator==(const CliPermissionQueue&) const = default;
};

// The questions a command-line agent asked behind the one its pane shows (`pane_question`), in the order they
// came, and how many of the run were answered: each is shown in turn, none is dropped.
struct CliQuestionQueue {
    std::deque<agent::BridgeEvent::Question> waiting;
    std::size_t answered = 0;
    bool operator==(const CliQuestionQueue&) const = default;
};

// What the update step last saw in the slots that other threads write and the frame shows; a change redraws.
struct SeenSlots {
    updater::UpdateStatus download;
    std::vector<agent::CliUpdate> cli_updates;
    vantorel::account::HealthStatus health;
    // The write counts the step last saw of the slots it reads only after a write (SharedSlot::written_since).
    std::uint64_t health_writes = 0, release_writes = 0, cli_session_writes = 0, review_diff_writes = 0,
                  mcp_listing_writes = 0, cli_update_changes = 0;
};

// Why the requests a command-line agent still waits on end without an answer: the user stopped the turn,
// or the agent's turn ended (it finished, exited, or the pane left it).
enum class CliRequestsEnd : std::uint8_t { Stopped, TurnEnded };

// An action that was refused because it would have dropped the open file's unsaved edits, and the
// update-loop step it came in; the same action again soon after goes ahead.
struct DiscardAttempt {
    std::string action;
    std::uint64_t tick = 0;
    // The full path of the document the refusal named, which may be another window's: Ctrl+S saves it.
    std::string document_path;
    bool operator==(const DiscardAttempt&) const = default;
};

// The half of its blink the caret of the field with the keys is in.
enum class CaretBlink : std::uint8_t { Shown, Hidden };

// The button of the MCP question that has the keys.
enum class McpAnswerFocus : std::uint8_t { None, Allow, Refuse };

// The project name and session label recorded when a built-in turn is sent.
struct TurnOrigin {
    std::string project;
    std::string session;
    bool operator==(const TurnOrigin&) const = default;
};

// A built-in turn that goes on for a session no pane shows any more, with the slots its worker writes into
// and the session's conversation: the update loop copies the turn's text into it, the saves store it under
// the session, and it is dropped once the turn has ended and been saved. Opening the session in a pane again
// gives the turn back to that pane.
struct DetachedTurn {
    TurnOrigin origin;
    std::vector<vantorel_core::ChatMessage> older;     // the session's older messages, oldest first
    std::vector<vantorel_core::ChatMessage> messages;  // the conversation the turn's answer grows in
    agent::SharedFlag busy;
    agent::SharedFlag cancel;
    std::shared_ptr<agent::PaneOutput> output;
    std::shared_ptr<agent::PaneHistory> history;
    std::shared_ptr<std::atomic<std::uint64_t>> history_version;
};

// What becomes of a pane's running turn when the pane is about to show something else.
enum class LeaveTurn : std::uint8_t {
    KeepRunning,  // the turn goes on for its own session and its answer is stored there
    Stop,         // the turn is stopped, its answer so far ends with the stop note in its session
};

// The composer's text input render keeps one laid-out text, keyed by the text's hash (-1: none yet).
struct InputTextCache {
    std::int64_t key = -1;
    std::shared_ptr<const platform::ui::StyledText> value;
};

using SegmentCache = conversation::SegmentCache;
using SelectableTextCache = conversation::RenderCache<platform::ui::StyledText>;
inline constexpr std::size_t kSegmentCacheLimit = 4096;
inline constexpr std::size_t kSelectableTextCacheLimit = 256;
inline constexpr std::size_t kPartedTextCacheLimit = 64;

// The rendered dashboard page, shared by every frame that shows it (none when rendering failed or no job ran
// yet), and the figures of the last dashboard fetch.
using DashboardImageSlot = SharedSlot<std::shared_ptr<const platform::ui::Image>>;
using DashboardResultSlot = SharedSlot<std::optional<vantorel::dashboard::DashboardData>>;

// What the threads that read the command-line agents' session files hand back to the window (the UI thread
// never reads those files: one may be a FIFO, a device or a file without end).
struct CliTranscriptRead {
    std::size_t pane = 0;
    std::string session;              // the pane's stored session reference when the read started
    std::size_t messages_before = 0;  // the pane's message count then
    std::vector<vantorel_core::ChatMessage> messages;
    // A sidebar row being opened: the pane moves to its session only once its transcript read whole, and
    // stays as it was when it did not (`failure`, with the reason).
    std::optional<vantorel_core::CliSessionListItem> opening;
    std::optional<vantorel_core::CliTranscriptFailure> failure;
    std::string failure_detail;
};
struct CliSessionReads {
    // The rows of the list job numbered `first` (a newer job makes an older one's rows stale).
    std::optional<std::pair<std::uint64_t, vantorel_core::CliSessionCache>> list;
    std::vector<CliTranscriptRead> transcripts;
};
using CliSessionReadSlot = SharedSlot<CliSessionReads>;

// A review diff read off the UI thread, with the number of the read it answers.
struct ReviewDiffRead {
    std::uint64_t job = 0;
    vantorel_core::FileDiff diff;
};
using ReviewDiffSlot = SharedSlot<std::optional<ReviewDiffRead>>;

// `recording_shortcut` when no key is being recorded.
inline constexpr std::uint8_t kNotRecording = 8;

// A chord the Shortcuts tab did not take for an action, and why.
struct RefusedShortcut {
    vantorel_core::ShortcutAction::Value action = vantorel_core::ShortcutAction::Workspace;
    vantorel_core::KeyBinding chord;
    vantorel_core::ChordRefusal refusal;
};
// `cli_login_needed` when no command-line agent asked for a login (0 Claude, 1 Codex).
inline constexpr std::uint8_t kNoLoginNeeded = 2;
// `cli_install_prompt` and `cli_install_kind` when no agent is offered or being installed (0 Claude, 1 Codex).
inline constexpr std::uint8_t kNoCliAgent = 2;
// The project scan of a window is bounded.
inline constexpr std::size_t kProjectScanLimit = 2000;
// Project files the mention popover lists (and Tab or Enter takes the first of).
inline constexpr std::size_t kMentionMatchLimit = 8;
// The frame budget the window's frame times are measured against, in milliseconds.
inline constexpr double kFrameBudgetMs = 1000.0 / 60.0;
// Drawn beyond the visible area of a pane's timeline list, in px.
inline constexpr float kPaneListOverdraw = 800.0f;

// What the window's main area shows: the workspace planner or the agent panes. The window keeps it as
// `AppState::show_workbench` (saved under `active_shell`).
enum class NavMode : std::uint8_t { Workspace = 0, Workbench = 1 };
// The mode's name in log lines: "Workspace" or "Workbench".
inline std::string_view nav_mode_log_name(NavMode mode) {
    return mode == NavMode::Workbench ? "Workbench" : "Workspace";
}

// A pane's queued message as it goes out: its text and the file chips taken with it.
struct QueuedMessage {
    std::string text;
    std::vector<std::string> files;
};

class RootView : public vantorel_core::AppState {
  public:
    // Only the constructors below build a view; the key keeps the framework's in-place construction open to
    // them alone.
    class BuildKey {
        friend class RootView;
        BuildKey() = default;
    };

    // The first window of the process (and the common base of the other two): the state from the settings,
    // the stores and the previous run's conversation files; starts the update loop and the window's three
    // background threads.
    static platform::ui::Entity<RootView> create(platform::ui::Window& window);
    // A new secondary window, on `folder` when it is not blank, else on the working directory; registered
    // in the window-layout index and its layout written.
    static platform::ui::Entity<RootView> new_for_window(platform::ui::Window& window,
                                                         std::optional<std::string> folder);

    RootView(BuildKey, platform::ui::Window& window);
    RootView(const RootView&) = delete;
    RootView& operator=(const RootView&) = delete;

    // Grows every per-pane list to max(pane count, 1) entries with fresh initial values; never shortens one.
    void ensure_pane_slots();
    std::size_t pane_count() const { return pane_roots.size(); }
    // The active pane's folder; none when that pane has none or does not exist.
    std::optional<std::string> active_pane_root() const {
        return active_pane < pane_roots.size() ? pane_roots[active_pane] : std::nullopt;
    }

    // Saves the conversations: takes a snapshot now and hands it to the background writer.
    void save_state();
    // Saves the window's UI state into the settings file (a secondary window: its layout record). False
    // when the write failed (the window says so; the state stays in memory and the next save writes it).
    bool save_ui_settings();
    // Titles the active pane's session from its first message (`auto_title_session`). The copy stored under
    // the old label is deleted by the next save, once that save wrote the conversation under the new one.
    bool title_active_session();

    // --- The window's frame and its lifecycle (frame/, shell/) --------------------------------------------
    // The window's root element, built every frame.
    platform::ui::Div render(platform::ui::Window& window, platform::ui::Context<RootView>& cx);
    // With other windows open, closes this one (a secondary window leaves the window-layout index, nothing
    // is saved); as the last window, saves and quits (`quit_saving`).
    void close_window(platform::ui::Window& window, platform::ui::Context<RootView>& cx);
    // The saving quit: every turn ends (`end_every_turn`), every open window keeps its unsaved work as
    // `leave_windows` says, then the application quits.
    // `asked_by_person`: someone at a window asked, who is shown what the windows wait for.
    void quit_saving(platform::ui::App& app, bool asked_by_person = true);
    // A quit's part for a staged update the user did not restart into: its staging folder is removed and
    // the slot emptied (the next start downloads a fresh one).
    void drop_unused_staged_update();
    // Stops every turn of the window as Stop does: the stop flag of every pane and every detached turn set
    // (a running shell command ends with its process group), every command-line agent session stopped and
    // dropped.
    void stop_every_turn();

    // --- Pane entries, the input method's range, search and onboarding (handlers/) --------------------
    // Appends an assistant message with `text` to the pane's conversation: the visible one for the active
    // pane, else the pane's stored list.
    void push_pane_message(std::size_t pane, std::string_view text);
    // Makes `pane` the active pane for a request from a phone: the old pane keeps its messages, session
    // label, draft and role, the new one's are restored. Nothing for the active pane itself or a pane out
    // of range. `switch_pane` builds on it.
    void switch_pane_remote(std::size_t pane);
    using AppState::focused_text;
    // The byte range of the focused text field that an input-method call applies to: `range` (UTF-16
    // units) converted, else the composition, else the field's selection or caret.
    vantorel_core::ByteRange focused_text(std::optional<platform::ui::Utf16Range> range) const;
    // Scrolls the active pane's timeline to the current conversation-search hit; the boxes of that message
    // that scroll sideways follow to its first match.
    void show_search_hit();
    // The message the last search step showed (its index among the visible messages of the active pane),
    // and a number of that step, new with each.
    struct SearchReveal {
        std::size_t message = 0;
        std::uint64_t request = 0;
    };
    std::optional<SearchReveal> search_reveal;
    // After the text of a field changed: the open search bar's hits again, the current one shown.
    void refresh_search_after_edit();
    // The timeline's scroll handler: once its first message is in view, the next page of older messages.
    void on_timeline_scroll(const platform::ui::ListScrollEvent& event);
    // Closes the onboarding wizard for good: remembered in the settings, then redrawn.
    void dismiss_onboarding(platform::ui::Context<RootView>& cx);
    // Enter in the workspace input: turns the input text into a todo, a kanban card or a calendar event by
    // the active workspace tab, sends the tab's usage event and empties the input. A blank input does
    // nothing; the dashboard tab only empties it. A line whose date, time, due date or title does not read
    // adds nothing and stays in the input, `workspace_input_refused` naming the field. Neither saves nor
    // redraws.
    void add_workspace_item();

    // Applies the staged update (the update button while the download is Ready): saves, stops every agent of
    // the window, starts the hand-off script and quits the application; when the script cannot be written
    // or started, the download status shows why and the window stays. Nothing without a staged update.
    void write_swap_script(platform::ui::Context<RootView>& cx, updater::HandOffEnvironment environment = {});
    // A start after an update the swap could not install: the swap's note (`note`, default: beside the
    // settings) is logged and removed, and the window says why, and which version stays.
    void say_last_update_failure(const std::filesystem::path& note = updater::update_failure_note_path());

    // --- Agent output, command-line input and the terminal (handlers/, panes/) -------------------------
    // Adds agent output to the pane's conversation (the last assistant message grows, else a new one is
    // added; the message is then held to its tail) and mirrors the text to subscribed phones.
    void append_output(std::size_t pane, std::string_view text);
    // Starts a fresh command-line agent session in the active pane (no resume, queue emptied); nothing for
    // a built-in pane.
    void restart_active_pane();
    // Every way a pane comes to show something else than its session (another stored session, a new
    // session, another folder, another agent, a phone's request for a command-line session) calls this
    // first, while the pane still shows the session its turn belongs to. The message queued behind the turn
    // goes back into the pane's draft. A running built-in turn either goes on bound to its session
    // (`KeepRunning`: the window keeps the session's conversation beside the panes until the turn ends) or
    // is stopped (`Stop`: its answer so far and the stop note stay in the session). Either way the pane gets
    // fresh turn slots and an empty history for the model, so nothing the old worker hands back reaches what
    // the pane shows next. A command-line turn is interrupted. A pane whose turn ran is saved.
    void leave_turn_session(std::size_t pane, LeaveTurn how);
    // The pane whose built-in conversation is the stored session (project, label); none when no pane shows it.
    std::optional<std::size_t> pane_showing_session(std::string_view project, std::string_view label) const;
    // The built-in pane whose conversation a phone names by its relay id (directly, or by an id it had
    // before its label changed, in any window).
    std::optional<std::size_t> pane_of_relay_session(std::string_view id) const;
    // Records that the session (project, old label) is now (project, new label), for the phones that know
    // its old relay id.
    void note_session_renamed(const std::string& project, const std::string& old_label, const std::string& new_label);
    // Gives the active pane the detached turn of `origin` back, with its conversation; false when no turn
    // of that session runs detached.
    bool resume_detached_turn(const TurnOrigin& origin);
    // Before the stored session (project, label) is archived or deleted: its turns stop, a turn that went on
    // without a pane is dropped, and a pane that shows it shows an empty conversation instead, so nothing of
    // this window writes the session back.
    void let_go_of_session(std::string_view project, std::string_view label);
    // The project a pane's conversations are stored under: its folder's `project_key`; none without a folder.
    std::optional<std::string> pane_project(std::size_t pane) const;
    // A new session in the active pane, for every way of asking for one (the pane's "＋ Session" button, the
    // palette, "/new"), saved before and after: a built-in pane's running turn is stopped, the message
    // queued behind it goes back into the composer in front of the draft, and the pane gets a new built-in
    // session; a command-line pane gets a fresh agent session. `now` is the window clock's time.
    void start_new_session(Instant now);
    // Sends a user turn to a command-line agent pane, or switches its model for "/model <name>".
    void send_cli_input(std::size_t pane, std::string_view text, const std::vector<std::string>& images);
    // Closes the active pane's question card with one answer list per question, or as dismissed.
    void finish_cli_question(const std::vector<std::vector<std::string>>& answers, bool dismissed);
    // The search bar's terminal search: every line of the scrollback and the screen that contains the
    // trimmed, lower-cased query, as the scrollback offsets that bring it to the top of the panel (0: on the
    // live screen), ascending and each once. Empty unless the bar is open on the terminal.
    void search_terminal();
    // Moves the current terminal match by `delta`, wrapping at both ends, and scrolls to it.
    void step_terminal_search(std::int32_t delta);
    // Scrolls the terminal to the current match, when there is one.
    void show_terminal_match();
    // Copies the selected terminal rows, without their trailing blanks, one line each, to the clipboard and
    // clears the selection. False, keeping the selection, when there is none, no session, or only blanks.
    bool copy_terminal_selection(platform::ui::Window& window);
    // Starts the window's shell session when none runs; a failure leaves none (the next call tries again).
    void start_shell_terminal();
    // Shows the terminal panel, makes sure the shell runs and writes `command` and a line feed to it.
    void run_in_terminal(std::string_view command);

    // --- Approvals, stop and the update step's output copy (handlers/, shell/) -------------------------
    // Answers the built-in agent's waiting approval (allowed or refused), then closes `pending_command` with
    // its decision line in the conversation. An answer carries the id of the request it was given for (the
    // one drawn where it was given); one for a request that is no longer the shown one is dropped and
    // returns false. Without an id it answers the request shown now.
    bool answer_permission(std::uint64_t request, bool allow);
    void answer_permission(bool allow) { answer_permission(pending_command_id, allow); }
    // Stops the active pane's turn (the stop button, Escape): a command-line agent is interrupted, what it
    // waits on is closed (`close_cli_requests`) and the message queued behind the turn goes back into the
    // composer, since no turn that ran to its end has read it; a built-in turn gets its stop flag, which
    // also ends a wait for an approval with a refusal. The busy flag is left to the worker.
    void stop_turn();
    // Stops the active pane's turn so that the queued message goes out next (send now, re-run): on a
    // command-line pane it is sent once the agent has ended the stopped turn itself, and goes back into
    // the composer when the agent had to be killed; a built-in pane sends it when the worker ends.
    void stop_turn_sending_queued();
    // Every request of the command-line agent in `pane` that still waits ends: its permission requests are
    // refused (the agent is told, so it never waits on one) and its question card is closed, each with a
    // line in the pane that says so. Nothing when nothing waits.
    void close_cli_requests(std::size_t pane, CliRequestsEnd why);
    // The message queued in `pane` goes back into that pane's draft (the composer for the active pane), in
    // front of it with a blank line between. False when nothing was queued.
    bool return_queued_to_draft(std::size_t pane);
    // The queued message of `pane` with its files, taken out of the queue; none when nothing was queued.
    std::optional<QueuedMessage> take_queued(std::size_t pane);
    // Copies each built-in pane's output buffer into the pane's last assistant message where they differ
    // (the buffer first held to its tail).
    void sync_output_buffers();

    // --- Composer commands (handlers/) -------------------------------------------------------------------
    // Sends the active pane's queued message and the trimmed composer text (joined by a line feed) past a
    // running turn: on a busy pane the joined text waits in the queue and the turn is stopped, so it goes out
    // when the turn has ended; on an idle pane it is sent at once. Nothing when both are blank.
    void send_now();
    // Moves the active pane's queued message back into the composer (before what is typed there, a line
    // feed between them) and gives the composer the keyboard; redraws.
    void edit_queued_text(platform::ui::Context<RootView>& cx);
    // Steps the built-in agent's permission mode (acceptEdits, plan, bypass, acceptEdits), hands it to the
    // approval gate without answering a waiting request, saves the settings and redraws.
    void cycle_permission_mode(platform::ui::Context<RootView>& cx);
    // The numbered choices of the active command-line pane's last answer, offered as quick replies: two to
    // nine of them, followed by at most 80 characters of other text; none for a built-in pane.
    std::vector<conversation::NumberedChoice> composer_list_rows() const;
    // Answers the first of the active pane's command-line permission requests (the whole request goes
    // back, so the agent runs the tool with the input it sent); the request is gone afterwards in every
    // case, and the next one shows.
    void answer_cli_permission(bool allow);
    // Closes the active pane's question card with the chosen option of each question, or as dismissed.
    void close_cli_question(bool dismissed);
    // --- The keyboard and the text input (shell/) ---------------------------------------------------
    // Carries out a window shortcut. False only for search when it does not apply in the current state.
    bool run_shortcut(vantorel_core::ShortcutAction action);
    // The key the window uses for `action`: the user's binding, else the built-in one.
    vantorel_core::KeyBinding shortcut_binding(vantorel_core::ShortcutAction action) const;
    // The user's binding for `action`, if the user rebound it.
    std::optional<vantorel_core::KeyBinding> has_custom_binding(vantorel_core::ShortcutAction action) const;

    // A text of the focused field and the UTF-16 range it was taken from, after clamping.
    struct FocusedTextRange {
        std::string text;
        platform::ui::Utf16Range range;
    };
    // The platform's text input on the focused field (the editor while it is active, else the palette,
    // search or file-picker query while open, else the composer), ranges in UTF-16 units. A replacement
    // without a range goes over the composition, else the selection; after it an open search bar searches
    // again.
    FocusedTextRange text_for_range(platform::ui::Utf16Range range) const;
    void replace_text_in_range(std::optional<platform::ui::Utf16Range> range, std::string_view text);
    void replace_and_mark_text_in_range(std::optional<platform::ui::Utf16Range> range, std::string_view text,
                                        std::optional<platform::ui::Utf16Range> marked_selection);
    // The element that, while the window's root has focus, makes this view the window's text-input handler;
    // it fills its parent and draws nothing. Every view with a text field places one.
    platform::ui::Div text_input_element(platform::ui::Context<RootView>& cx);
    // --- Window commands (shell/) -------------------------------------------------------------------
    // Makes pane `pane` active: the old pane keeps its messages, session label, draft and role; the new
    // pane's are restored, its command-line session counts as read, and the project tree and change list
    // are those of its folder. Nothing for the active pane or a pane out of range. Saves nothing.
    void switch_pane(std::size_t pane);
    // Who asks for a save of the open file: a person (Ctrl+S, the save button, a quit question's answer),
    // or a way out nobody answers (a signal, a lost display).
    enum class SaveFrom { Person, WayOut };
    // Writes the open file. After an outside change the first save a person asks for only warns; the next
    // one overwrites. A way out never writes over a file changed on disk since it was opened or saved,
    // whether or not a save warned of it: the edit stays unsaved, for the way out to keep.
    void save_editor_file(platform::ui::Context<RootView>& cx, SaveFrom from = SaveFrom::Person);
    // Opens the folder dialog for `pane`; the answer, when one comes, becomes that pane's project folder.
    void pick_folder(std::size_t pane, platform::ui::Context<RootView>& cx);
    // The next permission mode of the active command-line pane's agent.
    void cycle_cli_permission_mode(platform::ui::Context<RootView>& cx);
    // Starts downloading the installer of the known release (the update button).
    void start_update(platform::ui::Context<RootView>& cx);
    // Runs the palette's selected entry (Enter in the palette).
    void run_palette_item(platform::ui::Context<RootView>& cx);
    // Clipboard commands of the editor and the composer.
    void cut_editor_selection(platform::ui::Context<RootView>& cx);
    void paste_into_editor(platform::ui::Context<RootView>& cx);
    void cut_input_selection(platform::ui::Context<RootView>& cx);
    void paste_into_input(platform::ui::Context<RootView>& cx);
    // Moves the file picker's selection by `step` matches, wrapping around both ends.
    void move_file_picker_selection(std::int64_t step);
    // Puts "/<candidate> " into the composer for the selected slash candidate.
    void accept_slash_candidate();
    // Moves the selected slash candidate by `step`, wrapping around both ends; a stored row past the end
    // counts as the last one. Nothing without candidates.
    void move_slash_candidate(std::int32_t step);
    // Whether the command-line agents' slash popover applies: the active pane runs a command-line agent and
    // the composer text has candidates.
    bool has_slash_candidates() const;

    // --- The shown project's tree and change list (shell/project_loads.cpp) --------------------------
    // Shows the project at `root`: its tree and change list are scanned on a worker and replace the shown
    // ones when they arrive. The tree of the project shown before is kept, with its open folders, for
    // when it is shown again.
    void show_project(const std::string& root);
    // Scans the shown project again on a worker (the program or a command it ran changed it), keeping the
    // open folders; the pickers' whole-project answers are searched afresh.
    void refresh_project();
    // Opens or closes a folder of the tree; an opened folder whose entries were not scanned is listed on
    // a worker.
    void toggle_tree_folder(std::string_view path);
    // Takes what the project's workers handed back; whether the tree or the change list changed.
    bool take_project_loads();
    // Whether the shown project's tree is still on its way (its first scan, or the first after a switch
    // to a project not kept): the pickers have no list to answer from yet.
    bool project_list_pending() const;
    // The Review diff shown, read again on a worker after the change list came in anew.
    void reread_shown_review_diff();

    // --- Files and the composer's popovers (handlers/) ----------------------------------------------
    // The file picker's matches: relative paths of project files, best first, at most 30; none while the
    // whole project's answer is still being searched.
    std::optional<std::vector<std::string>> file_picker_matches() const;
    // The project files whose path fuzzily matches `query`, best first, at most `limit`: from the whole
    // project when the scanned tree was cut at its limit (searched off the UI thread: none until the
    // answer is in), else from the tree.
    std::optional<std::vector<std::string>> project_file_matches(std::string_view query, std::size_t limit) const;
    // Enter in the file picker: opens the selected match; nothing without matches. While the whole
    // project is still searched, the best match is opened once the answer is in.
    void open_picked_file(platform::ui::Context<RootView>& cx);
    // Enter or Tab on the composer's @-list: inserts the best match; while the whole project is still
    // searched, once the answer is in (if the mention is still the one typed).
    void pick_mention();
    // Acts on an Enter given while a search ran, once its answer is in.
    void take_pending_picks(platform::ui::Context<RootView>& cx);
    // The command-line agent's slash commands (with "model <name>" entries) that the composer text, a "/"
    // and a query without spaces, matches.
    std::vector<std::string> slash_candidates() const;

  private:
    // Asks for a listing of every open folder of the tree that waits for one.
    void list_open_folders();

    friend platform::ui::Entity<RootView> restore_window_view(platform::ui::Window& window, std::string window_id,
                                                              const vantorel_core::WindowState& state);

    // The view as the first window's construction leaves it, without its update loop.
    static platform::ui::Entity<RootView> build(platform::ui::Window& window);
    // Construction steps, in the order they run.
    void apply_workspace_tabs(const std::vector<std::string>& tab_names, std::string_view active_name);
    void fill_sidebar_projects();
    void restore_previous_panes();
    void load_workspace();
    void apply_pane_roles(const std::vector<std::string>& role_names);
    // The saved drafts and session labels of the panes, by pane (a pane beyond a list gets none). A label
    // whose stored conversation is not the one the pane shows is dropped.
    void restore_pane_texts(const std::vector<std::string>& labels, const std::vector<std::string>& drafts);
    void open_active_pane_folder();
    // What turns the first window's state into a secondary window's.
    void become_new_window(std::optional<std::string> folder);
    void become_restored_window(std::string id, const vantorel_core::WindowState& state);

  public:
    // --- Caches (released last) ---------------------------------------------------------------------
    // The four message caches hold values laid out in theme colours. The theme is the process's, so every
    // window remembers the theme its caches were filled under and empties them when another became current.
    void empty_text_caches();
    // Called at the start of every frame.
    void follow_current_theme();
    std::size_t caches_theme = 0;
    SelectableTextCache selectable_text_cache{kSelectableTextCacheLimit};
    InputTextCache input_text_cache;
    conversation::TableCache table_cache{conversation::kTableSweepThreshold};
    conversation::StyledTextCache markdown_cache{conversation::kStyledTextSweepThreshold};
    SegmentCache segment_cache{kSegmentCacheLimit};
    // The lists of the messages too long to build whole (thousands of tool rows), by (pane, message).
    struct SegmentList {
        platform::ui::ListState state{0, platform::ui::ListAlignment::Top, 200.0f};
        std::size_t count = 0;
    };
    std::map<std::pair<std::uint64_t, std::uint64_t>, SegmentList> segment_lists;
    // The long texts shown whole, in the parts they are drawn in, and each one's list by (pane, message,
    // segment); `key` names the text the list was made for.
    conversation::RenderCache<conversation::PartedText> parted_text_cache{kPartedTextCacheLimit};
    struct TextPartList {
        platform::ui::ListState state{0, platform::ui::ListAlignment::Top, 200.0f};
        std::size_t count = 0;
        std::uint64_t key = 0;
    };
    std::map<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>, TextPartList> text_part_lists;

    // --- Dashboard job ------------------------------------------------------------------------------
    std::optional<std::string> dashboard_job_key;
    std::shared_ptr<std::atomic<bool>> dashboard_done = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<DashboardImageSlot> dashboard_image = std::make_shared<DashboardImageSlot>();
    std::shared_ptr<DashboardResultSlot> dashboard_result = std::make_shared<DashboardResultSlot>();
    bool dashboard_running = false;
    std::uint64_t dashboard_job_tick = 0;

    // --- Phone pairing ------------------------------------------------------------------------------
    std::shared_ptr<PairCodeSlot> pair_code_slot = std::make_shared<PairCodeSlot>();
    std::string pair_code;
    // Why the last request gave no code; the dialog then shows it with a button that asks again.
    std::optional<PairCodeAnswer> pair_failure;
    bool pair_dialog_open = false;
    // The gate's id of the request last announced to the phones; their answers apply only while it is
    // still the one pending and shown.
    std::optional<std::uint64_t> announced_permission;

    // --- Transient view state -----------------------------------------------------------------------
    std::string toast;
    std::uint32_t toast_frames = 0;
    bool pane_hint_visible = false;  // the pane-navigation hint is up
    platform::ui::ListState editor_list_state{0, platform::ui::ListAlignment::Top, 0.0f};
    // The line count the editor's list was last reset for (-1: a file was just opened) and the line-start
    // table of the editor text.
    std::int64_t editor_line_count = -1;
    // The caret offset and text length the editor's view last followed: a caret moved or a text edited
    // since scrolls the caret's line into view; the wheel alone leaves the caret behind.
    std::optional<std::pair<std::size_t, std::size_t>> editor_caret_followed;
    panes::EditorLineCache editor_line_cache;
    std::vector<std::int64_t> pane_list_fingerprint;  // -1: the pane's list state was never reset
    std::vector<platform::ui::ListState> pane_list_state;
    platform::ui::ListState timeline_list_state{0, platform::ui::ListAlignment::Bottom, kPaneListOverdraw};
    platform::ui::FocusHandle focus_handle;
    // The root element's key-down listener: the window's key dispatcher, which the constructor sets. The
    // frame that draws the root element reaches the dispatcher only through it.
    using KeyDownHandler = void (*)(RootView&, platform::ui::KeyDownEvent&, platform::ui::Window&,
                                    platform::ui::Context<RootView>&);
    KeyDownHandler key_down_handler = nullptr;
    // What the timeline list state was last brought up to: the messages' signature (-1: none) and the pane.
    std::int64_t timeline_signature = -1;
    std::size_t timeline_pane = 0;
    // The workspace views dialog and the folder it works on.
    bool views_dialog_open = false;
    std::optional<std::string> views_dialog_root;
    // The left sidebar: the project whose action menu is open, and the sessions opened from it, oldest
    // first, with the entry the window stands at.
    std::optional<std::size_t> project_menu;
    std::vector<std::string> session_history;
    std::size_t session_history_cursor = 0;

    // --- Update, download and version slots ----------------------------------------------------------
    std::shared_ptr<DownloadedUpdateSlot> downloaded_update = std::make_shared<DownloadedUpdateSlot>();
    std::shared_ptr<DownloadStatusSlot> download_status = std::make_shared<DownloadStatusSlot>();
    // Set by the user's cancel of the running installer download; each download gets a fresh flag.
    std::shared_ptr<std::atomic<bool>> download_cancel = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<agent::CliUpdates> cli_versions = std::make_shared<agent::CliUpdates>();
    std::shared_ptr<ReleaseSlot> release_info = std::make_shared<ReleaseSlot>();
    std::shared_ptr<UpdateCheckSlot> update_check = std::make_shared<UpdateCheckSlot>();
    vantorel_core::JankWindow frame_times;  // the last 120 frame durations; budget kFrameBudgetMs
    std::shared_ptr<HealthSlot> health;
    SeenSlots seen_slots;

    // --- Planner ------------------------------------------------------------------------------------
    std::set<std::string> calendar_fired;  // keys of the reminders already announced
    vantorel_core::WorkspaceStore workspace_saved;
    std::filesystem::path workspace_path;
    std::shared_ptr<vantorel_core::SharedWorkspace> workspace = std::make_shared<vantorel_core::SharedWorkspace>();
    std::optional<std::filesystem::file_time_type> workspace_mtime;
    Instant refresh_mark{};                       // when the update loop last looked at the planner file
    std::optional<std::uint32_t> calendar_checked;  // minute of the day of the last reminder check
    Instant sidebar_mark{};                       // when the sidebar's session lists were last refreshed
    std::optional<std::string> day_summary;       // today's commit summary of the calendar; never saved
    // A store whose write failed: warned about once, and written again no sooner than `workspace_retry_at`.
    std::optional<vantorel_core::WorkspaceStore> workspace_failed;
    std::optional<Instant> workspace_retry_at;
    // Since when the window has shown edits that the file does not hold yet (none: it holds them all), and
    // whether that is long enough for the planner to say so.
    std::optional<Instant> workspace_unsaved_since;
    bool workspace_unsaved_notice = false;
    // The planner file's latest change did not read as a planner store: the planner says so (and shows the
    // copy it read before) until a later change reads.
    bool workspace_file_invalid = false;
    // The planner file read on a worker, and how many of the window's own writes were taken back so far: a
    // read begun before one of them is not taken for an outside change.
    std::shared_ptr<PlannerReadSlot> planner_read = std::make_shared<PlannerReadSlot>();
    std::uint64_t planner_writes_taken = 0;
    // The line the workspace input last refused and the field it got wrong, said under the input while the
    // input still holds that line.
    std::optional<std::pair<std::string, vantorel_core::ItemField>> workspace_input_refused;
    PlannerLists planner_lists;
    // Edits that a way out could not write (the lock stayed held past its bound), kept in the window state
    // so the next start carries them onto the file; a start that took them keeps them here until they are
    // written, so a start that ends first loses nothing either.
    std::optional<PlannerEdits> kept_planner_edits;
    // A way out of this window is under way: it waits for the planner writer before it goes on.
    bool leaving = false;

    // --- Window identity ----------------------------------------------------------------------------
    std::optional<std::string> window_id;  // secondary windows only
    bool is_secondary = false;

    std::vector<bool> pane_was_busy;
    std::optional<DiscardAttempt> discard_attempt;
    conversation::ExpandedTexts expanded_texts;
    std::vector<std::string> codex_models;
    std::map<vantorel_core::ShortcutAction::Value, vantorel_core::KeyBinding> key_bindings;  // overrides only
    std::vector<std::size_t> terminal_search_hits;  // line positions
    std::size_t terminal_search_index = 0;
    std::vector<std::string> pane_drafts;
    // The file chips of each inactive pane's draft (the active pane's are `mentioned_files`): they name files
    // by their paths in that pane's project, so they stay with the pane's draft.
    std::vector<std::vector<std::string>> pane_draft_files;
    std::vector<std::vector<vantorel_core::ChatMessage>> pane_messages;
    // The older messages of each inactive pane's conversation (the active pane's are `older_messages`).
    std::vector<std::vector<vantorel_core::ChatMessage>> pane_older_messages;
    // Built-in turns still running for sessions no pane shows, oldest first.
    std::vector<DetachedTurn> detached_turns;
    // The session label of each inactive pane's built-in conversation (the active pane's is
    // `session_label`); empty for a conversation that has none yet.
    std::vector<std::string> pane_session_labels;
    // Stored sessions whose copy the next save deletes once it has written the conversations: the old
    // labels of sessions that were renamed, as (project, label).
    std::vector<std::pair<std::string, std::string>> retired_sessions;
    // Crash records wait on disk, unsent (the settings then offer to send them).
    bool crash_reports_waiting = false;
    // The pane session labels the window's saved state last recorded; a save records them again when
    // they changed.
    std::vector<std::string> recorded_session_labels;

    // --- Paths --------------------------------------------------------------------------------------
    std::filesystem::path panes_path;     // "sessions.json": every pane's list
    std::filesystem::path messages_path;  // "session.json": the active pane's messages

    std::vector<agent::SharedFlag> pane_cancel;
    std::vector<agent::SharedFlag> pane_busy;
    std::filesystem::path settings_path;

    // --- Account and the built-in agent's approvals ------------------------------------------------
    std::shared_ptr<agent::ApprovalGate> agent_control = std::make_shared<agent::ApprovalGate>();
    // The gate's id of the request `pending_command` shows (0 while none is mirrored from the gate).
    std::uint64_t pending_command_id = 0;
    // The user's answers about projects' MCP servers, and the questions waiting for one as the update
    // step last copied them (with the consent's version then).
    std::shared_ptr<agent::McpConsent> mcp_consent = std::make_shared<agent::McpConsent>(agent::mcp_consent_book_path());
    std::vector<agent::McpProjectServers> mcp_questions;
    std::uint64_t mcp_questions_version = 0;
    // Which of the MCP question's buttons has the keys (Tab from the composer reaches them); none: the
    // composer or whatever had them keeps them.
    McpAnswerFocus mcp_answer_focus = McpAnswerFocus::None;
    std::shared_ptr<account_client::SignInSlot> signin_status = std::make_shared<account_client::SignInSlot>();
    account_client::AccountClient account;
    bool signed_in = true;
    // A token refresh running on a worker, and the send or compaction that waits for it in the composer.
    struct TokenRefresh {
        enum class Use : std::uint8_t { Send, Compact } use = Use::Send;
        std::size_t pane = 0;
        std::string text;  // the composer's trimmed text when the send was asked for
        std::shared_ptr<SharedSlot<std::optional<account_client::AccessToken>>> result;
    };
    std::optional<TokenRefresh> token_refresh;

    // The side panel's Files list: its state, and the entry count it was last reset to (the largest value
    // until the first reset); the file whose context menu is open.
    platform::ui::ListState side_list_state{0, platform::ui::ListAlignment::Top, 0.0f};
    std::uint64_t file_list_key = std::numeric_limits<std::uint64_t>::max();
    std::optional<std::string> file_menu_path;
    // The Review tab: the file whose diff is shown (none: the change list), its diff lines, the layout,
    // and the diff list's state with the key of its last reset.
    std::optional<std::string> review_path;
    std::vector<vantorel_core::DiffLine> review_diff;
    // The change-list entry of the shown file (a rename's both names, the counts), whether its diff was
    // too large to show, and the diff being read on a worker: the number of the last read started, its
    // stop, and the slot it hands its result back through.
    std::optional<vantorel_core::NumstatEntry> review_entry;
    // The change list's state (rows are one line each) and the row count it was last reset to.
    platform::ui::ListState review_list_state{0, platform::ui::ListAlignment::Top, 0.0f,
                                              platform::ui::ItemHeights::Uniform};
    std::uint64_t review_list_key = std::numeric_limits<std::uint64_t>::max();
    bool review_diff_too_large = false;
    // False while the shown diff is unknown: git was ended by its time limit before it answered, which is
    // not an empty diff.
    bool review_diff_known = true;
    std::uint64_t review_diff_job = 0;
    std::shared_ptr<std::atomic<bool>> review_diff_stop;
    std::shared_ptr<ReviewDiffSlot> review_diff_reads = std::make_shared<ReviewDiffSlot>();
    bool diff_split = false;
    platform::ui::ListState diff_list_state{0, platform::ui::ListAlignment::Top, 0.0f};
    std::uint64_t diff_list_key = std::numeric_limits<std::uint64_t>::max();
    std::string project_root;

    // --- Per-pane state of the command-line agents ---------------------------------------------------
    std::vector<std::vector<std::string>> pane_permission_options;
    std::vector<CliPermissionQueue> pane_permission;
    std::vector<std::vector<std::optional<std::string>>> pane_question_answers;  // one per question
    std::vector<std::optional<agent::BridgeEvent::Question>> pane_question;
    std::vector<CliQuestionQueue> pane_question_queue;
    std::vector<std::optional<std::string>> pane_cli_mode_pending;
    std::vector<bool> pane_cli_interrupted;
    // The tool calls of each pane's current answer whose results are still to be written.
    std::vector<agent::ToolCardOrder> pane_tool_cards;
    std::set<std::string> unread_cli_sessions;
    vantorel_core::CliSessionCache cli_session_cache;  // the session list of the active pane's project
    std::shared_ptr<CliSessionReadSlot> cli_session_reads = std::make_shared<CliSessionReadSlot>();
    std::uint64_t cli_list_job = 0;                    // the number of the last list job started
    std::optional<std::string> cli_list_pending_root;  // the root that job lists, until its rows arrive
    std::set<std::string> pinned_cli_sessions;
    std::set<std::string> archived_cli_sessions;
    std::vector<std::optional<std::string>> pane_cli_session;  // "claude:<id>" or "codex:<id>"
    std::vector<std::vector<std::string>> pane_slash_commands;
    std::vector<std::unique_ptr<agent::CliSession>> pane_cli;
    std::vector<vantorel_core::AgentRole> pane_model_mode;
    std::vector<PaneAgent> pane_agent;
    // The agent a pane's stored layout names while it could not be started at launch: the saves write it
    // back (with the pane's session) in place of the built-in agent the pane runs meanwhile, until a switch
    // of the pane's agent replaces it.
    std::vector<std::optional<PaneAgent>> pane_agent_kept;

    std::set<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> expanded_tool_cards;  // pane, message, segment

    // --- Per-pane state of the built-in agent ---------------------------------------------------------
    std::vector<std::optional<std::string>> queued_text;
    // The file chips taken from the composer with each pane's queued message (on a command-line pane its
    // images): they go out with it, or back to the draft's chips with it. They belong to the queued text
    // while it has a value; a message queued after none was starts them afresh.
    std::vector<std::vector<std::string>> queued_files;
    std::vector<bool> pane_compacting;
    std::vector<std::shared_ptr<agent::McpSlot>> pane_mcp_slot;
    std::vector<std::optional<TurnOrigin>> pane_turn_origin;
    std::vector<std::shared_ptr<std::atomic<std::uint64_t>>> pane_history_version;
    std::vector<std::shared_ptr<agent::PaneHistory>> pane_history;
    std::vector<std::shared_ptr<agent::PaneOutput>> pane_output;

    // --- Settings-backed and transient plain members -------------------------------------------------
    std::optional<conversation::TimelineSelection> timeline_selection;
    std::optional<TerminalSelection> terminal_selection;
    // The terminal screen's rows as the panel last read them, and the session's change count they show.
    std::vector<std::vector<sidebar::TerminalRun>> terminal_rows;
    std::uint64_t terminal_rows_changes = 0;
    float font_size = 15.0f;
    bool pane_nav_hint_shown = false;
    bool onboarding_shown = false;
    bool onboarding_open = true;
    std::uint8_t onboarding_step = 0;
    std::uint8_t recording_shortcut = kNotRecording;
    // Shown on that action's row until the next recording or reset.
    std::optional<RefusedShortcut> refused_shortcut;
    bool help_open = false;
    std::uint8_t cli_login_needed = kNoLoginNeeded;
    // The offer to install a missing command-line agent (kind 0 Claude, 1 Codex, 2 none) and its pane, and
    // the agent whose installation runs (2 none).
    std::uint8_t cli_install_prompt = kNoCliAgent;
    std::size_t cli_install_prompt_pane = 0;
    std::uint8_t cli_install_kind = kNoCliAgent;
    std::size_t cli_install_pane = 0;  // the pane the running installation was started for
    std::optional<Instant> cli_install_look_at;  // the next look for the agent being installed; none: at once
    // The update offer was put off into the slim bar, or the bar was closed; neither is saved nor cleared.
    bool update_later = false;
    bool update_dismissed = false;
    std::optional<Instant> last_slow_log_at;  // when the last slow-frame log line was due
    std::uint8_t warmup_frames = 4;
    bool initial_focus_done = false;  // the first frame has asked for the keyboard focus
    bool any_pane_busy = false;
    bool release_seen = false;
    std::uint64_t tick = 0;
    // The blink half of `tick`, which the carets read as they paint: the update loop sets it with the tick,
    // and a blink then repaints the carets alone.
    platform::ui::PaintCell<CaretBlink> caret_blink;
    std::optional<Instant> frame_stamp;
    std::optional<Instant> turn_autosave_at;
    std::size_t cli_slash_selection = 0;
    // Identifies this window's snapshots in the background writer.
    std::uint64_t save_key = 0;

    // The planner writer's thread ends when the window goes.
    PlannerWriter planner_writer;

    // --- Released first ---------------------------------------------------------------------------
    std::optional<terminal::TerminalSession> terminal;
    file_tree::FileTree file_tree;
    // The trees of projects the window showed before, with their open folders, by root.
    struct KeptProject {
        file_tree::FileTree tree;
        std::vector<vantorel_core::NumstatEntry> changes;
    };
    std::map<std::string, KeptProject> kept_projects;
    // The project whose scan `file_tree` holds; until the shown project's first scan arrives, the pickers
    // wait for it rather than answer from an empty tree.
    std::string file_tree_root;
    // False while the shown change list is unknown: git was ended (its time limit, its output bound)
    // before it answered, which is not "no changed files".
    bool review_changes_known = true;
    // The query of an Enter in the file picker, and of one on the @-list, given before the search's answer.
    std::optional<std::string> file_picker_pending_pick;
    std::optional<std::string> mention_pending_pick;
    // The window's search over the whole project, which the picker and the mention list read.
    mutable file_tree::ProjectFileSearch project_file_search;
    // The scans and folder listings of the shown project, on workers.
    ProjectLoads project_loads;
    // Whether the terminal's shell had a command running when the update step last asked, and when that was
    // with the terminal's screen-change count then.
    bool terminal_command_running = false;
    std::optional<Instant> terminal_command_asked_at;
    std::uint64_t terminal_command_asked_screen = 0;
    // The terminal's line count last seen, whether the line sent last is still followed (the project is
    // refreshed as its command may end), the terminal's write count just after that line, and since when
    // the shell has held the terminal (none while a command holds it).
    std::uint64_t terminal_lines_seen = 0;
    bool terminal_line_followed = false;
    std::uint64_t terminal_writes_at_line = 0;
    std::optional<Instant> terminal_shell_holds_since;
    // The "mcp" answers read on workers: (pane, text).
    std::shared_ptr<SharedSlot<std::vector<std::pair<std::size_t, std::string>>>> mcp_listings =
        std::make_shared<SharedSlot<std::vector<std::pair<std::size_t, std::string>>>>();
};

// A secondary window that was open when the program last ran, rebuilt from its saved layout.
platform::ui::Entity<RootView> restore_window_view(platform::ui::Window& window, std::string window_id,
                                                   const vantorel_core::WindowState& state);

// Writes a secondary window's layout, with its panes' messages, as its window-layout record. False when
// the write failed.
bool persist_window_layout(const RootView& view);

// The next (action name, binding text) pair at or after `cursor` in `action_ids` whose action has a user
// binding; the cursor moves past it. None, with the cursor at the end, when no further id has one.
std::optional<std::pair<std::string, std::string>> custom_bindings_next(std::size_t& cursor,
                                                                        const std::vector<std::uint8_t>& action_ids,
                                                                        const RootView& view);

// One update step of the view.
void pump_events(RootView& view, platform::ui::Context<RootView>& cx);

using RefreshStep = std::function<void(RootView&, platform::ui::Context<RootView>&)>;
// The update-loop task: every 50 ms after the previous step, one step on the view (`pump_events`); ends at
// the first wake-up after the view is gone.
void spawn_ui_refresh_loop(platform::ui::App& app, platform::ui::WeakEntity<RootView> view,
                           RefreshStep step = pump_events);

}  // namespace vantorel::shell
