// The update step's planner work: "workspace.json" kept in step with the window's store (outside changes
// reloaded with the window's unsaved edits carried onto them, the window's edits handed to its planner writer,
// which waits for the file lock on a thread of its own), calendar reminders as desktop notifications, and the
// dashboard job started and taken back while its tab is shown.

#include <fmt/core.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dashboard/snapshot.hpp"
#include "handlers/workspace_handlers.hpp"
#include "planner/item_title.hpp"
#include "planner/reminder_items.hpp"
#include "platform/ui/services.hpp"
#include "shell/update_steps.hpp"
#include "state/today_local.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/planner/calendar.hpp"
#include "vantorel_core/planner/workspace_merge.hpp"
#include "vantorel_core/planner/workspace_write.hpp"
#include "vantorel_core/store/file_lock.hpp"
#include "vantorel_core/store/file_lock_try.hpp"

namespace vantorel::shell::update_steps {

namespace {

constexpr std::chrono::milliseconds kFileCheckInterval{1000};
constexpr std::chrono::seconds kSaveRetryInterval{5};
// The writer tries for the lock as often as the agents' servers do, so it is not outrun by them.
constexpr std::chrono::milliseconds kLockPollInterval{5};
constexpr std::chrono::seconds kUnsavedNoticeAfter{3};
constexpr std::uint32_t kReminderWindowMinutes = 15;
constexpr std::uint64_t kDashboardRefetchSteps = 301;

std::optional<std::filesystem::file_time_type> modification_time(const std::filesystem::path& path) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return time;
}

// Characters that would break out of the desktop notifier's quoting are left out of both texts.
std::string strip_notification_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\'' || c == '"' || c == '$' || c == '`' || c == '\\' || c == '\r' || c == '\n') continue;
        out.push_back(c);
    }
    return out;
}

std::string reminder_message(vantorel_core::Language language, std::uint32_t minutes_left,
                             std::string_view title) {
    if (minutes_left == 0)
        return vantorel_core::i18n_lookup_with(language, "reminder.now", title);
    return vantorel_core::i18n_lookup_with2(language, "reminder.ahead", std::to_string(minutes_left), title);
}

}  // namespace

namespace {

// The writer's thread: for each hand-over, the file lock waited for as the agents' servers wait for it (a try
// every 5 ms), then the latest edits carried onto the file as it is under the lock. A way out's bound ends
// the wait with nothing written.
void run_planner_writer(std::shared_ptr<PlannerWriteSlot> slot, std::filesystem::path path,
                        std::shared_ptr<const vantorel_core::LockClock> clock_owner) {
    const vantorel_core::LockClock& clock = clock_owner ? *clock_owner : vantorel_core::system_lock_clock();
    const std::filesystem::path lock_path = vantorel_core::workspace_lock_path(path);
    std::unique_lock lock(slot->mutex);
    for (;;) {
        slot->changed.wait(lock, [&] { return slot->stop || slot->waiting.has_value(); });
        if (slot->stop) return;
        lock.unlock();
        vantorel_core::FileLock file_lock = vantorel_core::try_file_lock(lock_path, clock);
        bool timed_out = false;
        // An entry at the lock path that is no lock file (a folder, a link, …) never becomes one by waiting:
        // the write fails at once, saying what is there.
        const auto not_a_lock_file = [&] {
            return !file_lock.held() && file_lock.refusal() == vantorel_core::LockRefusal::NotALockFile;
        };
        while (!file_lock.held() && !not_a_lock_file()) {
            clock.sleep(kLockPollInterval);
            {
                std::lock_guard look(slot->mutex);
                if (slot->stop) return;
                if (!slot->waiting) break;
                if (slot->deadline && clock.monotonic_now() >= *slot->deadline) {
                    timed_out = true;
                    break;
                }
            }
            file_lock = vantorel_core::try_file_lock(lock_path, clock);
        }
        lock.lock();
        // Withdrawn while the lock was waited for (and perhaps handed again since: then the wait starts over).
        if (!slot->waiting || (!file_lock.held() && !timed_out && !not_a_lock_file())) continue;
        PlannerWritten out;
        out.edits = std::move(*slot->waiting);
        slot->waiting.reset();
        if (timed_out) {
            out.timed_out = true;
        } else if (not_a_lock_file()) {
            out.error = vantorel_core::lock_not_taken(file_lock).message;
        } else {
            // The window's edits are the difference from the copy it last loaded or saved, carried onto the file
            // as the other writers left it: never the window's whole copy over theirs.
            vantorel_core::WorkspaceMerge ids;
            vantorel_core::Result<vantorel_core::WorkspaceStore> merged = vantorel_core::change_workspace_file(
                path, file_lock, out.edits.base, [&](vantorel_core::WorkspaceStore& file) {
                    ids = vantorel_core::merge_workspace_edits(out.edits.base, out.edits.mine, std::move(file));
                    file = std::move(ids.store);
                });
            if (merged) {
                ids.store = std::move(*merged);
                out.file = std::move(ids);
                // Taken while the lock is still held: no other writer's change can hide behind this time.
                out.mtime = modification_time(path);
            } else {
                out.error = merged.error().message;
            }
            file_lock.release();
        }
        slot->written = std::move(out);
        slot->changed.notify_all();
    }
}

bool start_planner_writer(RootView& view) {
    PlannerWriteSlot& slot = *view.planner_writer.slot;
    if (slot.writer_started) return true;
    try {
        std::thread(run_planner_writer, view.planner_writer.slot, view.workspace_path,
                    installed_window_services().planner_lock_clock)
            .detach();
    } catch (const std::system_error& error) {
        vantorel_core::log::warn("vantorel", "워크스페이스 저장 스레드 시작 실패: {}", error.what());
        return false;
    }
    slot.writer_started = true;
    return true;
}

}  // namespace

namespace {

// Reads the planner file as it is now; run on a worker, since a big file takes long to read and decode.
PlannerRead read_planner_file(const std::filesystem::path& path, std::optional<std::filesystem::file_time_type> mtime,
                              std::uint64_t writes_taken) {
    PlannerRead out;
    out.mtime = mtime;
    out.writes_taken = writes_taken;
    const vantorel_core::ReadOutcome outcome = vantorel_core::read_json_file_with(
        path, [&](const vantorel_core::Json& value) { out.store = vantorel_core::decode_workspace_store(value); });
    out.invalid = outcome == vantorel_core::ReadOutcome::Unreadable;
    if (out.invalid) out.store.reset();
    return out;
}

// Takes a finished read of the planner file into the window: the file as it is now, with the window's
// unsaved edits carried onto it. True when the planner shows something else now.
bool take_planner_read(RootView& view) {
    std::optional<PlannerRead> done;
    {
        std::lock_guard lock(view.planner_read->mutex);
        if (!view.planner_read->done) return false;
        done = std::move(view.planner_read->done);
        view.planner_read->done.reset();
    }
    // A write of the window's taken back since the read began may or may not be in what was read: the
    // read is dropped, and the next look at the file's time reads again when another writer changed it.
    if (done->writes_taken != view.planner_writes_taken) return false;
    // The read is taken only while no write of the window's is under way and none waits to be taken back:
    // what was read then holds no edit of the window's that the window does not know reached the file.
    // Otherwise it waits for the next step.
    PlannerWriteSlot& slot = *view.planner_writer.slot;
    std::unique_lock slot_lock(slot.mutex, std::try_to_lock);
    if (!slot_lock.owns_lock() || slot.written) {
        std::lock_guard lock(view.planner_read->mutex);
        view.planner_read->done = std::move(done);
        return false;
    }
    if (!done->store) {
        if (!done->invalid) return false;
        // Said once per change of the file: its time is kept, so the same file is not read again.
        view.workspace_mtime = done->mtime;
        const bool newly = !view.workspace_file_invalid;
        view.workspace_file_invalid = true;
        return newly;
    }
    view.workspace_file_invalid = false;
    vantorel_core::WorkspaceStore& read = *done->store;
    // Edits handed to the writer and not yet taken are carried onto the same file, so that what the writer
    // gives back is told apart from later edits against the same copy.
    std::optional<vantorel_core::WorkspaceMerge> handed;
    if (slot.waiting) handed = vantorel_core::merge_workspace_edits(slot.waiting->base, slot.waiting->mine, read);
    {
        // The window shows the file as it is now with its unsaved edits carried onto it. Its cards that the
        // handed edits added go on under the ids the carry gave them, so the window and the writer name them
        // alike.
        std::lock_guard lock(view.workspace->mutex);
        vantorel_core::WorkspaceStore& store = view.workspace->store;
        if (handed) {
            store = vantorel_core::carry_later_edits(slot.waiting->mine, store, *handed);
        } else if (store == view.workspace_saved) {
            store = read;
        } else {
            store = vantorel_core::merge_workspace_changes(view.workspace_saved, store, read);
        }
    }
    if (handed) slot.waiting = PlannerEdits{read, std::move(handed->store)};
    slot_lock.unlock();
    // A failed write stays the same change on the new file: it is not warned about again, and its retry
    // keeps its time.
    if (view.workspace_failed)
        view.workspace_failed = vantorel_core::merge_workspace_changes(view.workspace_saved, *view.workspace_failed, read);
    vantorel_core::log::info("vantorel", "workspace.json 외부 변경 감지 — 리로드(칸반 {} 칼럼, 이벤트 {})",
                             read.kanban.columns.size(), read.events.size());
    view.workspace_saved = std::move(read);
    view.workspace_mtime = done->mtime;
    return true;
}

}  // namespace

bool reload_changed_workspace(RootView& view, Instant now) {
    bool shown_changed = take_planner_read(view);
    if (now - view.refresh_mark < kFileCheckInterval) return shown_changed;
    {
        std::lock_guard lock(view.planner_read->mutex);
        if (view.planner_read->running || view.planner_read->done) return shown_changed;
    }
    const std::optional<std::filesystem::file_time_type> mtime = modification_time(view.workspace_path);
    if (!mtime || view.workspace_mtime == mtime) {
        view.refresh_mark = now;
        return shown_changed;
    }
    // A read begun while a write of the window's waits to be taken back would be dropped: the next step
    // looks again.
    {
        PlannerWriteSlot& slot = *view.planner_writer.slot;
        std::unique_lock slot_lock(slot.mutex, std::try_to_lock);
        if (!slot_lock.owns_lock() || slot.written) return shown_changed;
    }
    view.refresh_mark = now;
    view.planner_read->running = true;
    auto start = [read_slot = view.planner_read, path = view.workspace_path, mtime,
                  writes = view.planner_writes_taken] {
        PlannerRead done = read_planner_file(path, mtime, writes);
        std::lock_guard lock(read_slot->mutex);
        read_slot->done = std::move(done);
        read_slot->running = false;
    };
    const WindowServices& services = installed_window_services();
    if (services.start_thread) {
        services.start_thread(start);
    } else {
        start();
    }
    // A read that is done already (a small file) shows in this same step.
    return take_planner_read(view) || shown_changed;
}

PlannerTake take_planner_write(RootView& view, Instant now) {
    std::optional<PlannerWritten> written;
    {
        PlannerWriteSlot& slot = *view.planner_writer.slot;
        std::unique_lock lock(slot.mutex, std::try_to_lock);
        if (!lock.owns_lock()) return PlannerTake::Writing;
        if (!slot.written) return slot.waiting ? PlannerTake::Waiting : PlannerTake::Nothing;
        written = std::move(slot.written);
        slot.written.reset();
    }
    if (written->timed_out) return PlannerTake::TimedOut;
    const vantorel_core::WorkspaceStore& mine = written->edits.mine;
    if (!written->file) {
        // What reached the file stays `workspace_saved`, so the edits remain unsaved and the write is handed
        // again a few seconds later. The warning comes once per change.
        if (view.workspace_failed != mine)
            vantorel_core::log::warn("vantorel", "워크스페이스 저장 실패: {}", written->error);
        view.workspace_failed = mine;
        view.workspace_retry_at = now + kSaveRetryInterval;
        return PlannerTake::Failed;
    }
    const vantorel_core::WorkspaceStore& file = written->file->store;
    vantorel_core::log::debug("vantorel", "워크스페이스 저장(투두 {}, 이벤트 {})", file.todos.size(), file.events.size());
    bool shown_changed = false;
    {
        // The window shows the merged file; an edit made while it was written is kept on top of it, its new
        // cards under the ids the file gave them.
        std::lock_guard lock(view.workspace->mutex);
        vantorel_core::WorkspaceStore& store = view.workspace->store;
        store = store == mine ? file : vantorel_core::carry_later_edits(mine, store, *written->file);
        shown_changed = store != mine;
    }
    view.workspace_saved = std::move(written->file->store);
    ++view.planner_writes_taken;
    view.workspace_failed.reset();
    view.workspace_retry_at.reset();
    // The window's own write is not taken for an outside change.
    view.workspace_mtime = written->mtime;
    // Edits a start took from the window state are in the file now: the state need not keep them.
    if (view.kept_planner_edits) {
        view.kept_planner_edits.reset();
        view.save_ui_settings();
    }
    return shown_changed ? PlannerTake::WrittenWithOthers : PlannerTake::Written;
}

bool hand_planner_edits(RootView& view, Instant now) {
    const bool notice_before = view.workspace_unsaved_notice;
    // The copy is built only once the store is known to differ: a default store already holds a board with
    // its columns, and this check runs on every step of an idle window, which must allocate nothing.
    std::optional<vantorel_core::WorkspaceStore> changed;
    {
        std::lock_guard lock(view.workspace->mutex);
        if (view.workspace->store != view.workspace_saved) changed.emplace(view.workspace->store);
    }
    PlannerWriteSlot& slot = *view.planner_writer.slot;
    if (!changed) {
        view.workspace_unsaved_since.reset();
        view.workspace_unsaved_notice = false;
        view.workspace_failed.reset();
        view.workspace_retry_at.reset();
        // Edits undone before the writer had the lock are not written.
        if (slot.writer_started) {
            std::unique_lock lock(slot.mutex, std::try_to_lock);
            if (lock.owns_lock()) slot.waiting.reset();
        }
        return notice_before;
    }
    if (!view.workspace_unsaved_since) view.workspace_unsaved_since = now;
    view.workspace_unsaved_notice = now - *view.workspace_unsaved_since >= kUnsavedNoticeAfter;
    const bool notice_changed = view.workspace_unsaved_notice != notice_before;
    if (view.workspace_retry_at && now < *view.workspace_retry_at) return notice_changed;
    {
        // Nothing is handed while a write is under way or its result waits: the window takes that back
        // first, and what it hands next is measured against the file as that write left it.
        std::unique_lock lock(slot.mutex, std::try_to_lock);
        if (!lock.owns_lock() || slot.written) return notice_changed;
        if (!slot.waiting || slot.waiting->base != view.workspace_saved || slot.waiting->mine != *changed)
            slot.waiting = PlannerEdits{view.workspace_saved, std::move(*changed)};
        if (!start_planner_writer(view)) {
            slot.waiting.reset();
            return notice_changed;
        }
        slot.changed.notify_all();
    }
    return notice_changed;
}

bool save_workspace(RootView& view, Instant now) {
    const PlannerTake taken = take_planner_write(view, now);
    const bool notice_changed = hand_planner_edits(view, now);
    return taken == PlannerTake::WrittenWithOthers || notice_changed;
}

void fire_calendar_reminders(RootView& view, platform::ui::PlatformServices& desktop) {
    const handlers::LocalTime now = handlers::local_now();
    const std::uint32_t minute = now.minute_of_day();
    if (view.calendar_checked == minute) return;
    view.calendar_checked = minute;

    std::vector<planner::ReminderItem> items;
    {
        std::lock_guard lock(view.workspace->mutex);
        items = planner::dated_items_on(view.workspace->store.events, now.year, now.month, now.day);
    }
    std::vector<vantorel_core::TimedItem> timed;
    timed.reserve(items.size());
    for (const planner::ReminderItem& item : items) timed.push_back({item.minute, item.key});

    const WindowServices& services = installed_window_services();
    for (const vantorel_core::UpcomingItem& upcoming :
         vantorel_core::upcoming_items(minute, timed, kReminderWindowMinutes)) {
        if (!view.calendar_fired.insert(upcoming.text).second) continue;
        const auto first = std::find_if(items.begin(), items.end(),
                                        [&](const planner::ReminderItem& item) { return item.key == upcoming.text; });
        const std::string title = first != items.end() ? planner::shown_item_title(view, first->title) : std::string();
        desktop.show_notification(
            strip_notification_text(vantorel_core::i18n_lookup(view.language, "reminder.title")),
            strip_notification_text(reminder_message(view.language, upcoming.ahead, title)));
        if (services.track_feature)
            services.track_feature("workspace.nudge.fired", nlohmann::ordered_json{{"minutes_until", upcoming.ahead}});
    }
}

bool trigger_dashboard_refresh(RootView& view) {
    if (view.show_workbench || view.workspace_tab != vantorel_core::WorkspaceTab::Dashboard) return false;
    const std::size_t pane = view.active_pane;
    if (pane >= view.pane_roots.size() || !view.pane_roots[pane]) return false;
    const std::string& folder = *view.pane_roots[pane];
    if (!handlers::rulebook_exists(folder, vantorel_core::WorkspaceTab::Dashboard)) return false;
    if (view.dashboard_job_key == folder && view.tick - view.dashboard_job_tick < kDashboardRefetchSteps) return false;
    if (view.dashboard_running) return false;

    view.dashboard_running = true;
    view.dashboard_job_key = folder;
    view.dashboard_job_tick = view.tick;
    const WindowServices& services = installed_window_services();
    dashboard::DashboardJob job = dashboard::dashboard_job_for(folder, view.dashboard_result, view.dashboard_image,
                                                               view.dashboard_done);
    job.language = view.language;
    if (services.start_dashboard_snapshot) {
        services.start_dashboard_snapshot(std::move(job));
    } else {
        view.dashboard_done->store(true);
    }
    return true;
}

bool take_dashboard_completion(RootView& view) {
    const bool finished = view.dashboard_done->exchange(false);
    if (finished) view.dashboard_running = false;
    return finished;
}

}  // namespace vantorel::shell::update_steps
