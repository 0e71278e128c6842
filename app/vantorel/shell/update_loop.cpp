// One update step of a main window: everything other threads, the phone, the planner file and the clock
// bring into the window's state, and the decision whether to redraw it.

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "agent/bridge/cli_session.hpp"
#include "agent/turn/jobs.hpp"
#include "engine/agent_events.hpp"
#include "engine/cli_session_files.hpp"
#include "engine/model_history.hpp"
#include "engine/prompt_submit.hpp"
#include "engine/send_token.hpp"
#include "engine/slash_commands.hpp"
#include "handlers/mcp_consent.hpp"
#include "frame/frame_steps.hpp"
#include "frame/sign_in_screen.hpp"
#include "handlers/side_panel_handlers.hpp"
#include "platform/ui/app.hpp"
#include "shell/key_dispatch.hpp"
#include "shell/store_write_notices.hpp"
#include "shell/update_steps.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/suggest.hpp"
#include "widgets/caret.hpp"
#include "vantorel_core/store/project_keys.hpp"

namespace vantorel::shell {

namespace update_steps {

namespace {

constexpr std::chrono::seconds kTurnSaveInterval{30};
// How long a quiet terminal goes before the step asks it again whether a command runs.
constexpr std::chrono::seconds kTerminalCommandLook{1};
constexpr std::chrono::milliseconds kFrameStampLimit{1500};

bool is_builtin(const RootView& view, std::size_t pane) {
    return pane >= view.pane_agent.size() || view.pane_agent[pane] == PaneAgent::Builtin;
}

bool pane_busy_now(const RootView& view, std::size_t pane) {
    return pane < view.pane_busy.size() && view.pane_busy[pane] && view.pane_busy[pane]->load();
}

bool any_builtin_busy(const RootView& view) {
    for (std::size_t pane = 0; pane < view.pane_busy.size(); ++pane)
        if (pane_busy_now(view, pane)) return true;
    return false;
}

// How long the shell may hold the terminal after a line was sent while the looks still refresh the
// project at every change of the screen: a background job that keeps writing at the prompt must not keep
// the refreshes coming.
constexpr std::chrono::seconds kTerminalLineFollow{5};

// Follows the commands sent to the terminal, and refreshes the project when one may have changed it.
// The terminal is asked whose its foreground is (a system call) only when its screen changed since the
// last look, or a second after. A command that ends hands the terminal back to the shell, whose prompt
// changes the screen; but a command the shell runs itself (`echo x > f`), or one that ends between two
// looks, is never seen running. So after each line sent, every look that finds the shell holding the
// terminal with a changed screen refreshes, until the user types again (they saw the prompt, and the
// look that followed refreshed) or the shell has held the terminal for kTerminalLineFollow.
void follow_terminal_commands(RootView& view, Instant now) {
    if (!view.terminal) {
        view.terminal_command_running = false;
        view.terminal_line_followed = false;
        return;
    }
    if (const std::uint64_t lines = view.terminal->lines_sent(); lines != view.terminal_lines_seen) {
        view.terminal_lines_seen = lines;
        view.terminal_line_followed = true;
        view.terminal_writes_at_line = view.terminal->writes_sent();
        view.terminal_shell_holds_since.reset();
    }
    const std::uint64_t screen = view.terminal->screen_changes();
    const bool screen_moved = screen != view.terminal_command_asked_screen;
    if (view.terminal_command_asked_at && !screen_moved && now - *view.terminal_command_asked_at < kTerminalCommandLook)
        return;
    view.terminal_command_asked_at = now;
    view.terminal_command_asked_screen = screen;
    const bool running = view.terminal->command_running();
    const bool was_running = std::exchange(view.terminal_command_running, running);
    if (running) {
        view.terminal_shell_holds_since.reset();
        return;
    }
    if (!view.terminal_shell_holds_since) view.terminal_shell_holds_since = now;
    const bool line_followed = view.terminal_line_followed && now - *view.terminal_shell_holds_since < kTerminalLineFollow;
    const bool refresh = was_running || (line_followed && screen_moved);
    if (refresh) view.refresh_project();
    const bool typed_since_line = view.terminal->writes_sent() != view.terminal_writes_at_line;
    if (!line_followed || (refresh && typed_since_line)) view.terminal_line_followed = false;
}

bool cli_pane_busy(const RootView& view, std::size_t pane) {
    return pane < view.pane_cli.size() && view.pane_cli[pane] && view.pane_cli[pane]->busy();
}

// The project name and session of the active pane now, as `submit_prompt` records them with a turn.
TurnOrigin current_origin(const RootView& view) {
    std::string project;
    if (const std::optional<std::string> folder = view.active_pane_root()) project = vantorel_core::project_key(*folder);
    return TurnOrigin{std::move(project), view.session_label};
}

// Title and suggestions of the active pane's finished turn, when the pane still shows the turn's session.
void finish_active_turn(RootView& view) {
    const std::size_t pane = view.active_pane;
    const bool same_session = pane < view.pane_turn_origin.size() && view.pane_turn_origin[pane] &&
                              *view.pane_turn_origin[pane] == current_origin(view);
    if (same_session) {
        view.title_active_session();
        if (!view.messages.empty() && view.messages.back().role == vantorel_core::ChatRole::Assistant) {
            vantorel_core::SuggestionSplit split = vantorel_core::extract_suggestions(view.messages.back().text);
            view.messages.back().text = std::move(split.text);
            view.suggestions = std::move(split.suggestions);
        }
    } else {
        view.suggestions.clear();
    }
    if (pane < view.pane_turn_origin.size()) view.pane_turn_origin[pane].reset();
    view.turn_autosave_at.reset();
}

}  // namespace

bool command_line_busy(const RootView& view) {
    for (std::size_t pane = 0; pane < view.pane_cli.size(); ++pane)
        if (cli_pane_busy(view, pane)) return true;
    return false;
}

bool send_in_active_pane(RootView& view, const std::string& text, Instant now, std::vector<std::string> files) {
    std::string draft = std::move(view.input);
    std::vector<std::string> draft_files = std::move(view.mentioned_files);
    view.mentioned_files = std::move(files);
    view.set_input(text);
    engine::send_composer(view, now);
    // A send (or a queued message) empties the composer; a pane that cannot send leaves the text there.
    const bool taken = view.input != text;
    view.set_input(std::move(draft));
    view.mentioned_files = std::move(draft_files);
    return taken;
}

bool finish_detached_turns(RootView& view) {
    const auto ended = [](const DetachedTurn& turn) { return !turn.busy || !turn.busy->load(); };
    if (std::none_of(view.detached_turns.begin(), view.detached_turns.end(), ended)) return false;
    // The last text of each ended turn goes into its conversation, which the save stores under its session
    // before the window lets go of it.
    view.sync_output_buffers();
    view.save_state();
    std::erase_if(view.detached_turns, ended);
    return true;
}

bool handle_turn_ends(RootView& view, Instant now) {
    bool any_ended = false;
    bool active_ended = false;
    std::vector<std::pair<std::size_t, QueuedMessage>> background_sends;
    std::vector<std::size_t> ended;
    for (std::size_t pane = 0; pane < view.pane_busy.size(); ++pane) {
        if (pane >= view.pane_was_busy.size()) continue;
        const bool busy = pane_busy_now(view, pane);
        if (view.pane_was_busy[pane] && !busy) {
            any_ended = true;
            ended.push_back(pane);
            if (pane == view.active_pane) {
                active_ended = true;
            } else if (std::optional<QueuedMessage> queued = view.take_queued(pane)) {
                background_sends.emplace_back(pane, std::move(*queued));
            }
        }
    }
    if (!any_ended) return false;

    // The turn's last output is taken while the pane still counts as running; after that its buffer is
    // stale and never written over the pane's messages again.
    view.sync_output_buffers();
    for (const std::size_t pane : ended) view.pane_was_busy[pane] = false;
    if (active_ended) {
        finish_active_turn(view);
        if (std::optional<QueuedMessage> queued = view.take_queued(view.active_pane))
            send_in_active_pane(view, queued->text, now, std::move(queued->files));
    }
    for (auto& [pane, queued] : background_sends) {
        const std::size_t previous = view.active_pane;
        view.switch_pane_remote(pane);
        send_in_active_pane(view, queued.text, now, std::move(queued.files));
        view.switch_pane_remote(previous);
    }
    view.save_state();
    // The turn's commands may have changed the project: the tree, the pickers' list and Review follow.
    view.refresh_project();
    return true;
}

void save_during_long_turn(RootView& view, Instant now) {
    // Every pane's conversation is saved, so a turn running in a pane not shown is stored as it goes too.
    bool running = !view.detached_turns.empty();
    for (std::size_t pane = 0; pane < view.pane_count() && !running; ++pane)
        running = is_builtin(view, pane) ? pane_busy_now(view, pane) : cli_pane_busy(view, pane);
    // Once no turn runs, the next one to start is saved at once again.
    if (!running) {
        view.turn_autosave_at.reset();
        return;
    }
    if (view.turn_autosave_at && now - *view.turn_autosave_at <= kTurnSaveInterval) return;
    view.sync_output_buffers();
    view.save_state();
    view.turn_autosave_at = now;
}

bool shown_slots_changed(RootView& view) {
    bool changed = false;
    auto take = [&changed](auto& seen, auto now) {
        if (seen == now) return;
        seen = std::move(now);
        changed = true;
    };
    take(view.seen_slots.download, view.download_status->load());
    const std::uint64_t cli_changes = view.cli_versions ? view.cli_versions->changes.load(std::memory_order_acquire) : 0;
    if (view.cli_versions && std::exchange(view.seen_slots.cli_update_changes, cli_changes) != cli_changes) {
        std::vector<agent::CliUpdate> updates;
        {
            std::lock_guard lock(view.cli_versions->mutex);
            updates = view.cli_versions->updates;
        }
        take(view.seen_slots.cli_updates, std::move(updates));
    }
    if (view.health && view.health->written_since(view.seen_slots.health_writes))
        take(view.seen_slots.health, frame::health_as_shown(view.health->load()));
    return changed;
}

bool redraw_needed(RootView& view, const StepOutcome& outcome, Instant now) {
    const bool busy = any_builtin_busy(view);
    const bool busy_changed = busy != view.any_pane_busy;
    view.any_pane_busy = busy;

    bool release_arrived = false;
    if (!view.release_seen && view.release_info->written_since(view.seen_slots.release_writes)) {
        std::lock_guard lock(view.release_info->mutex);
        release_arrived = view.release_info->value.has_value();
    }
    if (release_arrived) view.release_seen = true;

    bool frame_stale = false;
    if (view.frame_stamp && now - *view.frame_stamp >= kFrameStampLimit) {
        frame_stale = true;
        view.frame_stamp.reset();
    }

    bool signing_in = false;
    {
        std::lock_guard lock(view.signin_status->mutex);
        signing_in = view.signin_status->state.running;
    }
    // An open terminal panel polls its shell: a frame only when the screen changed since the panel drew it.
    const bool terminal_changed =
        view.terminal_open && (!view.terminal || view.terminal->screen_changes() != view.terminal_rows_changes);
    const bool continuous = terminal_changed || view.pending_command.has_value() ||
                            (view.warmup_frames > 0 && view.show_workbench) || outcome.toast_counted ||
                            view.pair_dialog_open || signing_in;

    if (busy || outcome.dashboard_finished || outcome.file_search_arrived || continuous || outcome.events_applied ||
        outcome.command_line_busy || outcome.workspace_reloaded || outcome.state_switched ||
        outcome.cli_sessions_read || busy_changed || release_arrived || frame_stale)
        return true;
    // The caret's blink is no redraw: the carets that show read it from `caret_blink` as they paint.
    return false;
}

}  // namespace update_steps

namespace {

// A running turn's buffer into the last assistant message of the conversation it writes, whole: the
// conversation keeps every answer as the model gave it, and only the timeline shows a long one cut.
void copy_turn_output(agent::PaneOutput& output, std::vector<vantorel_core::ChatMessage>& target) {
    std::lock_guard lock(output.mutex);
    if (output.text.empty()) return;
    if (target.empty()) return;
    vantorel_core::ChatMessage& last = target.back();
    if (last.role == vantorel_core::ChatRole::Assistant && last.text != output.text) last.text = output.text;
}

}  // namespace

void RootView::sync_output_buffers() {
    for (std::size_t pane = 0; pane < pane_output.size(); ++pane) {
        if (!update_steps::is_builtin(*this, pane) || !pane_output[pane]) continue;
        // Only a running turn's buffer is newer than the pane's messages; an idle pane's holds its last
        // turn's text, and the messages may have changed since (a decision line, suggestions taken off).
        const bool running = update_steps::pane_busy_now(*this, pane) ||
                             (pane < pane_was_busy.size() && pane_was_busy[pane]);
        if (!running) continue;
        std::vector<vantorel_core::ChatMessage>* target =
            pane == active_pane ? &messages : (pane < pane_messages.size() ? &pane_messages[pane] : nullptr);
        if (target == nullptr) continue;
        copy_turn_output(*pane_output[pane], *target);
        engine::take_compaction_summary(*pane_output[pane], *target);
    }
    // A detached turn's buffer is newer than its conversation for as long as the window keeps it.
    for (DetachedTurn& turn : detached_turns) {
        if (!turn.output) continue;
        copy_turn_output(*turn.output, turn.messages);
        engine::take_compaction_summary(*turn.output, turn.messages);
    }
}

void pump_events(RootView& view, platform::ui::Context<RootView>& cx) {
    using namespace update_steps;
    platform::ui::App& app = cx.app();
    const Instant now = app.clock().now();
    StepOutcome outcome;

    outcome.events_applied = engine::apply_agent_event(view);
    outcome.command_line_busy = command_line_busy(view);
    view.sync_output_buffers();
    // Every step that switches what the window shows says so: nothing but this step redraws an idle window.
    bool switched = frame::watch_cli_install(view, now);
    if (!view.signed_in && account::take_approved_sign_in(view)) switched = true;
    if (engine::take_token_refresh(view)) switched = true;
    if (mirror_permission_request(view)) switched = true;
    view.ensure_pane_slots();
    const bool detached_saved = finish_detached_turns(view);
    const bool turn_saved = handle_turn_ends(view, now) || detached_saved;
    if (turn_saved) switched = true;
    if (!turn_saved) save_during_long_turn(view, now);
    if (route_remote_sends(view, now)) switched = true;
    if (deliver_remote_answers(view)) switched = true;
    take_pair_code(view);
    // While a way out of the window is under way, it takes the planner writer's results itself.
    if (!view.leaving) {
        outcome.workspace_reloaded = reload_changed_workspace(view, now);
        if (save_workspace(view, now)) outcome.workspace_reloaded = true;
    }
    fire_calendar_reminders(view, app.services());
    if (trigger_dashboard_refresh(view)) switched = true;
    outcome.dashboard_finished = take_dashboard_completion(view);
    if (shown_slots_changed(view)) switched = true;
    if (say_store_write_changes(view)) switched = true;
    if (handlers::take_review_diff(view)) switched = true;
    outcome.state_switched = switched;
    outcome.cli_sessions_read = engine::take_cli_session_reads(view);
    outcome.file_search_arrived = view.project_file_search.take_arrival();
    if (outcome.file_search_arrived) view.take_pending_picks(cx);
    // A command typed into the terminal that has given the terminal back to the shell (its prompt) may
    // have changed the project, as a tool call of an agent may.
    follow_terminal_commands(view, now);
    // Review was shown (its tab, "/review", the palette): it shows the project as it is now.
    if (std::exchange(view.review_refresh_asked, false)) view.refresh_project();
    if (view.take_project_loads()) {
        outcome.state_switched = true;
        // An Enter or Tab given while the project's list was on its way takes its first match now.
        view.take_pending_picks(cx);
    }
    if (engine::take_mcp_listings(view)) outcome.state_switched = true;
    if (handlers::take_mcp_questions(view)) outcome.state_switched = true;

    ++view.tick;
    // The caret of the field that has the keys, the composer's or the editor's, blinks: the window repaints
    // the carets that read the cell, and nothing else.
    view.caret_blink.set(dialogs::caret_blink_at(view.tick));
    if (view.toast_frames > 0) {
        --view.toast_frames;
        // The step that takes the count to 0 redraws too, so the last frame no longer shows the notice.
        outcome.toast_counted = true;
    }

    if (redraw_needed(view, outcome, now)) cx.notify();
}

}  // namespace vantorel::shell
