// The update step's planner work: "workspace.json" kept in step with the window's store (outside changes
// reloaded, the window's edits written under the file lock), calendar reminders as desktop notifications,
// and the dashboard job started and taken back while its tab is shown.

#include <fmt/core.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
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

bool reload_changed_workspace(RootView& view, Instant now) {
    if (now - view.refresh_mark < kFileCheckInterval) return false;
    view.refresh_mark = now;
    const std::optional<std::filesystem::file_time_type> mtime = modification_time(view.workspace_path);
    if (!mtime) return false;
    if (view.workspace_mtime == mtime) return false;
    {
        // Unsaved edits are merged into the file by the save that follows, which shows the merged file.
        std::lock_guard lock(view.workspace->mutex);
        if (view.workspace->store != view.workspace_saved) return false;
    }
    std::optional<vantorel_core::WorkspaceStore> read = vantorel_core::load_workspace_store(view.workspace_path);
    if (!read) return false;
    {
        // An edit made since the look above (by this window's agent) is kept on top of what was read.
        std::lock_guard lock(view.workspace->mutex);
        view.workspace->store = view.workspace->store == view.workspace_saved
                                    ? *read
                                    : vantorel_core::merge_workspace_changes(view.workspace_saved, view.workspace->store, *read);
    }
    vantorel_core::log::info("vantorel", "workspace.json 외부 변경 감지 — 리로드(칸반 {} 칼럼, 이벤트 {})",
                             read->kanban.columns.size(), read->events.size());
    view.workspace_saved = std::move(*read);
    view.workspace_mtime = mtime;
    view.workspace_failed.reset();
    view.workspace_retry_at.reset();
    return true;
}

bool save_workspace(RootView& view, Instant now) {
    // The copy is built only once the store is known to differ: a default store already holds a board with
    // its columns, and this check runs on every step of an idle window, which must allocate nothing.
    std::optional<vantorel_core::WorkspaceStore> changed;
    {
        std::lock_guard lock(view.workspace->mutex);
        if (view.workspace->store == view.workspace_saved) {
            view.workspace_failed.reset();
            view.workspace_retry_at.reset();
            return false;
        }
        if (view.workspace_retry_at && now < *view.workspace_retry_at) return false;
        changed.emplace(view.workspace->store);
    }
    const vantorel_core::WorkspaceStore& mine = *changed;
    // The update step never waits for the lock: while another writer holds it, the edits stay unsaved and
    // the next step tries again.
    vantorel_core::FileLock file_lock =
        vantorel_core::try_file_lock(vantorel_core::workspace_lock_path(view.workspace_path));
    if (!file_lock.held()) return false;
    // The window's edits are the difference from the copy it last loaded or saved, carried onto the file as
    // the other writers left it: never the window's whole copy over theirs.
    vantorel_core::Result<vantorel_core::WorkspaceStore> merged = vantorel_core::change_workspace_file(
        view.workspace_path, file_lock, view.workspace_saved, [&](vantorel_core::WorkspaceStore& file) {
            file = vantorel_core::merge_workspace_changes(view.workspace_saved, mine, std::move(file));
        });
    if (!merged) {
        // What reached the file stays `workspace_saved`, so the edits remain unsaved: the reload does not load
        // over them, and the write is tried again a few seconds later. The warning comes once per change.
        if (view.workspace_failed != mine)
            vantorel_core::log::warn("vantorel", "워크스페이스 저장 실패: {}", merged.error().message);
        view.workspace_failed = mine;
        view.workspace_retry_at = now + kSaveRetryInterval;
        return false;
    }
    vantorel_core::log::debug("vantorel", "워크스페이스 저장(투두 {}, 이벤트 {})", merged->todos.size(),
                              merged->events.size());
    bool shown_changed = false;
    {
        // The window shows the merged file; an edit made while it was written is kept on top of it.
        std::lock_guard lock(view.workspace->mutex);
        vantorel_core::WorkspaceStore& store = view.workspace->store;
        store = store == mine ? *merged : vantorel_core::merge_workspace_changes(mine, store, *merged);
        shown_changed = store != mine;
    }
    view.workspace_saved = std::move(*merged);
    view.workspace_failed.reset();
    view.workspace_retry_at.reset();
    // The window's own write is not taken for an outside change.
    view.workspace_mtime = modification_time(view.workspace_path);
    file_lock.release();
    return shown_changed;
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
