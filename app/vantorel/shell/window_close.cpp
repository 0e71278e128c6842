// Closing a main window, the saving quit shared by every way the program ends, and the way out of a window
// that both go through: every unsaved store the window holds is written, the planner's edits waited for off
// the UI thread with a bound, and what could not be written is kept for the next start.

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "agent/tools/shell_tool.hpp"
#include "handlers/editor_close.hpp"
#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/process/descendants.hpp"
#include "platform/ui/app.hpp"
#include "shell/open_windows.hpp"
#include "shell/state_writer.hpp"
#include "shell/store_write_notices.hpp"
#include "shell/update_steps.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/planner/workspace_merge.hpp"
#include "vantorel_core/store/window_store.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::shell {

namespace {

// How long the quit waits for the shell commands it stopped: each is asked to end and killed after a
// short grace, so this bound is only reached by a process the system cannot end.
constexpr std::chrono::seconds kCommandEndWait{3};
// How long a way out waits for the planner file's lock before it keeps the edits for the next start; the
// window's own look at its writer gives up a little later, should the writer not answer at all.
constexpr std::chrono::seconds kPlannerWriteBound{5};
constexpr std::chrono::seconds kPlannerWriteGiveUp{7};
// How often a waiting way out looks at its writers, and how long a person is shown that edits were kept
// before the window goes.
constexpr std::chrono::milliseconds kLeavePoll{20};
constexpr std::chrono::milliseconds kKeptNoticeShown{2000};

// Runs `f` on `view`: directly when it is the view whose update is running, else in an update of its own.
template <class F>
void with_view(const platform::ui::Entity<RootView>& view, RootView* running, F&& f) {
    if (&view.read() == running) {
        f(*running);
        return;
    }
    view.update([&](RootView& v, platform::ui::Context<RootView>&) { f(v); });
}

const vantorel_core::LockClock& planner_clock() {
    const std::shared_ptr<const vantorel_core::LockClock>& clock = installed_window_services().planner_lock_clock;
    return clock ? *clock : vantorel_core::system_lock_clock();
}

bool planner_edits_unsaved(RootView& view) {
    std::lock_guard lock(view.workspace->mutex);
    return view.workspace->store != view.workspace_saved;
}

// The window's part of a way out begins: a write already done is taken back, and the edits are handed to
// the writer at once, its wait for the lock bounded from now on.
void begin_leaving(RootView& view, Instant now) {
    view.leaving = true;
    {
        PlannerWriteSlot& slot = *view.planner_writer.slot;
        std::lock_guard lock(slot.mutex);
        slot.deadline = planner_clock().monotonic_now() + kPlannerWriteBound;
    }
    (void)update_steps::take_planner_write(view, now);
    view.workspace_retry_at.reset();
    (void)update_steps::hand_planner_edits(view, now);
}

// Whether the window's planner writes are over: all its edits in the file, or the bound passed, or the
// write failed. An edit made while the last one was written is handed too.
bool planner_writes_over(RootView& view, Instant now) {
    switch (update_steps::take_planner_write(view, now)) {
        case update_steps::PlannerTake::Waiting:
        case update_steps::PlannerTake::Writing:
            return false;
        case update_steps::PlannerTake::TimedOut:
        case update_steps::PlannerTake::Failed:
            return true;
        case update_steps::PlannerTake::Nothing:
        case update_steps::PlannerTake::Written:
        case update_steps::PlannerTake::WrittenWithOthers:
            break;
    }
    if (!planner_edits_unsaved(view)) return true;
    (void)update_steps::hand_planner_edits(view, now);
    return false;
}

// What a way out of one window does once its planner writes are over. Edits the file does not hold are
// given to `heir` (another window of the program that stays, which writes them as its own) or else kept in
// the window's state for the next start, and said so; then the conversations and the window state are
// saved. True when edits were kept for the next start.
bool finish_leaving(RootView& view, RootView* heir) {
    std::optional<PlannerEdits> unsaved;
    {
        std::lock_guard lock(view.workspace->mutex);
        if (view.workspace->store != view.workspace_saved)
            unsaved = PlannerEdits{view.workspace_saved, view.workspace->store};
    }
    bool kept = false;
    if (unsaved && heir != nullptr) {
        std::lock_guard lock(heir->workspace->mutex);
        heir->workspace->store =
            vantorel_core::merge_workspace_changes(unsaved->base, unsaved->mine, heir->workspace->store);
    } else if (unsaved) {
        view.kept_planner_edits = std::move(unsaved);
        kept = true;
    }
    // The drafts are kept with the window's state, so the next start shows them again.
    view.save_state();
    const bool state_written = view.save_ui_settings();
    // The edits are called kept only once the window state holding them is on disk; a state that could not
    // be written is said as every failed write is.
    if (kept && state_written) {
        vantorel_core::log::warn("vantorel", "워크스페이스 변경을 저장하지 못함 — 창 상태에 보관, 다음 시작 때 반영");
        handlers::show_toast_text(view, window_text(view, "planner.kept_for_next_start"));
    } else if (kept) {
        vantorel_core::log::error("vantorel", "워크스페이스 변경을 저장하지 못하고 창 상태에도 보관하지 못함");
    }
    return kept;
}

// After the way out's saves: what still could not be written is said in every leaving window (and in the
// log), so the person who asked sees it before the windows go. True when something was not written.
bool say_unwritten_at_leave(const std::vector<platform::ui::WeakEntity<RootView>>& views, RootView* running) {
    const bool all_written = wait_for_pending_saves();
    bool unwritten = false;
    for (const platform::ui::WeakEntity<RootView>& weak : views) {
        std::optional<platform::ui::Entity<RootView>> view = weak.upgrade();
        if (!view) continue;
        with_view(*view, running, [&](RootView& v) {
            say_store_write_changes(v);
            const std::vector<std::string> failing = failing_store_texts(v);
            if (failing.empty()) return;
            unwritten = true;
            std::string shown;
            for (const std::string& text : failing) shown += (shown.empty() ? "" : "\n") + text;
            vantorel_core::log::error("vantorel", "종료 때 저장하지 못함: {}", shown);
            // Planner edits kept in the window state are still said: the planner's failure is why.
            const std::string kept = window_text(v, "planner.kept_for_next_start");
            if (v.toast == kept) shown += "\n" + kept;
            handlers::show_toast_text(v, std::move(shown));
        });
    }
    return unwritten || !all_written;
}

// A way out under way: the windows it waits for, and what follows once they are done.
struct Leaving {
    std::vector<platform::ui::WeakEntity<RootView>> views;
    bool hand_over = false;  // a window closing while others stay gives them what it could not write
    bool person = false;     // someone at a window asked, who can read what the window says
    Instant give_up_at{};
    std::function<void(platform::ui::App&, RootView* running)> then;
};

// Another open window than `view` that stays, for a closing window's edits; none when there is none.
std::optional<platform::ui::Entity<RootView>> heir_of(platform::ui::App& app, const RootView& view) {
    std::vector<platform::ui::Entity<RootView>> others = open_root_views(app, &view);
    std::erase_if(others, [](const platform::ui::Entity<RootView>& other) { return other.read().leaving; });
    if (others.empty()) return std::nullopt;
    return others.front();
}

void finish_all(platform::ui::App& app, RootView* running, const std::shared_ptr<Leaving>& leaving) {
    bool kept = false;
    for (const platform::ui::WeakEntity<RootView>& weak : leaving->views) {
        std::optional<platform::ui::Entity<RootView>> view = weak.upgrade();
        if (!view) continue;
        // The heir is never the running view: only a closing window hands over, from its own update.
        std::optional<platform::ui::Entity<RootView>> heir =
            leaving->hand_over ? heir_of(app, view->read()) : std::nullopt;
        with_view(*view, running, [&](RootView& v) {
            if (heir)
                heir->update([&](RootView& h, platform::ui::Context<RootView>&) { kept = finish_leaving(v, &h) || kept; });
            else
                kept = finish_leaving(v, nullptr) || kept;
        });
    }
    const bool unwritten = say_unwritten_at_leave(leaving->views, running);
    if ((kept || unwritten) && leaving->person) {
        // The windows show for a moment that the edits were kept, or what could not be written, before they go.
        app.set_timeout(kKeptNoticeShown, [&app, leaving] { leaving->then(app, nullptr); });
        return;
    }
    leaving->then(app, running);
}

void poll_leaving(platform::ui::App& app, std::shared_ptr<Leaving> leaving) {
    app.set_timeout(kLeavePoll, [&app, leaving] {
        const Instant now = app.clock().now();
        bool over = true;
        for (const platform::ui::WeakEntity<RootView>& weak : leaving->views)
            weak.update([&](RootView& view, platform::ui::Context<RootView>&) {
                if (!planner_writes_over(view, now)) over = false;
            });
        if (!over && now < leaving->give_up_at) {
            poll_leaving(app, leaving);
            return;
        }
        finish_all(app, nullptr, leaving);
    });
}

}  // namespace

void leave_windows(platform::ui::App& app, RootView* running, const std::vector<platform::ui::Entity<RootView>>& views,
                   LeaveOptions options, std::function<void(platform::ui::App&, RootView* running)> then) {
    const Instant now = app.clock().now();
    auto leaving = std::make_shared<Leaving>();
    leaving->hand_over = options.hand_over;
    leaving->person = options.person;
    leaving->give_up_at = now + kPlannerWriteGiveUp;
    leaving->then = std::move(then);
    bool over = true;
    for (const platform::ui::Entity<RootView>& view : views) {
        leaving->views.push_back(view.downgrade());
        with_view(view, running, [&](RootView& v) {
            begin_leaving(v, now);
            if (!planner_writes_over(v, now)) over = false;
        });
    }
    if (over) {
        finish_all(app, running, leaving);
        return;
    }
    // The writers wait for the lock on their own threads; the windows stay drawn and say what they wait for.
    if (options.person)
        for (const platform::ui::Entity<RootView>& view : views)
            with_view(view, running, [](RootView& v) {
                handlers::show_toast_text(v, window_text(v, "planner.saving_on_exit"));
            });
    poll_leaving(app, leaving);
}

void RootView::stop_every_turn() {
    // A built-in turn or compaction still running ends as Stop ends it: its answer so far, closed by the stop
    // note, goes into its conversation, which the way out saves; the worker writes nothing more there.
    for (std::size_t pane = 0; pane < pane_busy.size(); ++pane) {
        const bool builtin = pane >= pane_agent.size() || pane_agent[pane] == PaneAgent::Builtin;
        if (builtin && pane_busy[pane] && pane_busy[pane]->load()) leave_turn_session(pane, LeaveTurn::Stop);
    }
    for (auto& flag : pane_cancel)
        if (flag) flag->store(true);
    sync_output_buffers();
    for (DetachedTurn& turn : detached_turns) {
        if (turn.cancel) turn.cancel->store(true);
        if (!turn.busy || !turn.busy->load()) continue;
        if (turn.messages.empty() || turn.messages.back().role != vantorel_core::ChatRole::Assistant)
            turn.messages.push_back({vantorel_core::ChatRole::Assistant, std::string()});
        turn.messages.back().text += "\n" + std::string(vantorel_core::i18n_lookup(language, "turn.stopped")) + "\n";
        // Let go of the worker's slots: the turn counts as ended and is stored with its note.
        turn.output.reset();
        turn.busy.reset();
    }
    for (auto& session : pane_cli) {
        if (session) session->stop();
        session.reset();
    }
}

void end_every_turn(platform::ui::App& app, RootView* running) {
    for (const platform::ui::Entity<RootView>& other : open_root_views(app, running))
        other.update([](RootView& view, platform::ui::Context<RootView>&) { view.stop_every_turn(); });
    if (running != nullptr) running->stop_every_turn();
    // Every shell command still running, of this window or another, ends before the program does: left
    // alone, its process group would go on changing the project after the program is gone.
    agent::end_shell_commands(kCommandEndWait);
}

void end_started_processes() {
    platform::process::end_every_descendant(agent::ShellTimings{}.stop_grace);
}

void RootView::close_window(platform::ui::Window& window, platform::ui::Context<RootView>& cx) {
    if (leaving) return;
    // The last window's close is the application's quit, which asks about every window.
    if (window.app().window_count() <= 1) {
        quit_every_window(*this, cx, QuitFrom::Window);
        return;
    }
    // An edited file keeps the window open until the close is asked for again.
    if (!handlers::may_drop_open_file(*this, handlers::kQuitAction))
        return;
    // Another window stays: this one's turns stop, its planner edits are written (or handed to a window that
    // stays), and a secondary window is forgotten so it is not reopened.
    stop_every_turn();
    platform::ui::App& app = window.app();
    std::optional<platform::ui::Entity<RootView>> self;
    for (const platform::ui::Entity<RootView>& view : open_root_views(app, nullptr))
        if (&view.read() == this) self = view;
    // The window's layout record goes at once: the saves of the way out then write no record for it.
    if (auto id = std::exchange(window_id, std::nullopt)) vantorel_core::unregister_window(*id);
    if (!self) {
        window.close();
        return;
    }
    leave_windows(app, this, {*self}, LeaveOptions{.hand_over = true, .person = true},
                  [handle = platform::ui::WindowHandle(window.window_id())](platform::ui::App& app, RootView*) {
                      if (platform::ui::Window* closing = app.window(handle)) closing->close();
                  });
}

void RootView::quit_saving(platform::ui::App& app, bool asked_by_person) {
    // Every turn stops first, so no built-in agent changes the planner while its last edits are written.
    end_every_turn(app, this);
    // A staged update nobody restarts into is removed by the quit of every window.
    for (const platform::ui::Entity<RootView>& view : open_root_views(app, nullptr))
        with_view(view, this, [](RootView& v) { v.drop_unused_staged_update(); });
    // Quitting closes every window: each keeps its unsaved work, not only this one.
    leave_windows(app, this, open_root_views(app, nullptr), LeaveOptions{.hand_over = false, .person = asked_by_person},
                  [](platform::ui::App& app, RootView*) {
                      // The application's quit waits, bounded, for the snapshots handed to the background writer.
                      app.quit();
                  });
}

void RootView::drop_unused_staged_update() {
    // Only the staging folder the installer made is removed.
    if (const std::optional<updater::PendingInstall> staged = downloaded_update->load()) {
        const std::filesystem::path folder = staged->installer.parent_path();
        if (folder.filename().string().starts_with("vantorel-update-")) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        downloaded_update->store(std::nullopt);
    }
}

}  // namespace vantorel::shell
