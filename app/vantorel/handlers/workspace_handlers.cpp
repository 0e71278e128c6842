/*
 * Carries out the workspace view's controls by changing the root view's fields, writing project
 * files through the scaffold, and handing files or pages to the desktop. Rulebook paths are built
 * from the tab kind's name, in one absolute and one project-relative form that have to agree.
 * Creating a rulebook and preparing a view both go through scaffold_project, which logs refusals
 * and fills the toast itself, so its callers add a message only on success. Git for the day
 * summary runs on the calling thread, which is why it takes a time limit.
 */
#include "handlers/workspace_handlers.hpp"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "account/feature_telemetry.hpp"
#include "handlers/follow_ups.hpp"
#include "handlers/open_file.hpp"
#include "listeners/listener_frame.hpp"
#include "handlers/open_with_shell.hpp"
#include "handlers/project_scaffold.hpp"
#include "state/root_view.hpp"
#include "state/window_services.hpp"
#include "vantorel_core/git/git.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace vantorel::handlers {

namespace {

using vantorel_core::WorkspaceTab;

// The event goes out through the window services' thread starter, so those services must be
// installed before a handler that calls this runs.
void send_usage_event(std::string_view feature, const vantorel_core::Json& metadata) {
    account::track_feature(feature, metadata, shell::installed_window_services().start_thread);
}

// Swaps the kind's first entry with the one `step` places away, held within the list.
void move_workspace_tab(shell::RootView& view, WorkspaceTab kind, int step) {
    auto& tabs = view.workspace_tabs;
    auto found = std::find(tabs.begin(), tabs.end(), kind);
    if (found != tabs.end()) {
        const auto from = static_cast<std::ptrdiff_t>(found - tabs.begin());
        const auto last = static_cast<std::ptrdiff_t>(tabs.size()) - 1;
        // A found entry means the list is not empty, so the upper bound is at least 0 and the
        // clamp is valid. With three tabs, moving the last one right gives 3, held to 2: equal to
        // its own place, so nothing is swapped. Signed arithmetic lets the first tab's step left
        // reach -1 before it is held to 0.
        const auto to = std::clamp<std::ptrdiff_t>(from + step, 0, last);
        if (to != from) std::swap(tabs[static_cast<std::size_t>(from)], tabs[static_cast<std::size_t>(to)]);
    }
    view.save_ui_settings();
}

}  // namespace

void open_settings_general_tab(shell::RootView& view) {
    view.settings_open = true;
    view.settings_tab = 0;
}

void toggle_views_dialog(shell::RootView& view) {
    view.views_dialog_open = !view.views_dialog_open;
    // The flag has already been flipped here, so this runs on opening only; closing leaves the
    // stored folder as it was.
    if (view.views_dialog_open) view.views_dialog_root = view.active_pane_root();
}

void focus_workspace_input(shell::RootView& view) {
    // Both flags change together, so that input and editor do not both claim the typed keys.
    view.input_focused = true;
    view.editor_focused = false;
}

void open_workspace_tab(shell::RootView& view, WorkspaceTab kind) {
    view.workspace_tab = kind;
    view.save_ui_settings();
    send_usage_event("workspace.tab.open", {{"tab", vantorel_core::workspace_tab_name(kind)}});
}

void move_workspace_tab_left(shell::RootView& view, WorkspaceTab kind) { move_workspace_tab(view, kind, -1); }

void move_workspace_tab_right(shell::RootView& view, WorkspaceTab kind) { move_workspace_tab(view, kind, +1); }

std::string_view workspace_tab_label_key(WorkspaceTab kind) {
    switch (kind) {
        case WorkspaceTab::Todo: return "workspace.todo";
        case WorkspaceTab::Kanban: return "workspace.kanban";
        case WorkspaceTab::Calendar: return "workspace.calendar";
        case WorkspaceTab::Dashboard: return "workspace.dashboard";
    }
    // Reached only by a value outside the listed kinds. Leaving out a default case lets the
    // compiler warn when a new kind has no key.
    return "workspace.todo";
}

std::filesystem::path rulebook_path(const std::filesystem::path& folder, WorkspaceTab kind) {
    return folder / ".vantorel" / (std::string(vantorel_core::workspace_tab_name(kind)) + ".md");
}

// Must name the same file as rulebook_path: the link check in open_or_create_rulebook takes this
// relative form, while the opener takes the full path.
std::string rulebook_shown_path(WorkspaceTab kind) {
    return ".vantorel/" + std::string(vantorel_core::workspace_tab_name(kind)) + ".md";
}

bool rulebook_exists(const std::filesystem::path& folder, WorkspaceTab kind) {
    std::error_code error;
    // The error_code overload reports a failed query through the variable instead of throwing, for
    // example when a parent folder cannot be searched.
    return std::filesystem::exists(rulebook_path(folder, kind), error) && !error;
}

bool scaffold_project(shell::RootView& view, const std::filesystem::path& folder, WorkspaceTab kind) {
    const shell::ScaffoldReport report = shell::scaffold_project_folder(folder, kind);
    for (const shell::ScaffoldRefusal& refusal : report.refused)
        vantorel_core::log::warn("vantorel", "프로젝트 파일 생성 거부 {}: {}", (folder / refusal.path).string(),
                                 refusal.links_outside ? std::string("links outside the project") : refusal.reason);
    if (report.complete()) return true;
    // Taking the front entry needs a non-empty list, so this relies on complete() being false only
    // when something was refused.
    show_toast_text(view, shell::scaffold_refusal_text(view.language, report.refused.front()));
    return false;
}

void open_or_create_rulebook(shell::RootView& view, bool existed, const std::filesystem::path& folder,
                             WorkspaceTab kind, platform::ui::Context<shell::RootView>& cx) {
    if (existed) {
        // The link check comes before the opener, so a refused rulebook is never handed to the
        // desktop. This path returns early and asks for the redraw itself.
        if (refuse_link_out_of_project(view, folder, rulebook_shown_path(kind))) {
            cx.notify();
            return;
        }
        open_with_shell_from_window(rulebook_path(folder, kind).string(), cx);
        return;
    }
    // The success toast depends on the result, because a refusal has already put its own text in
    // the toast and would be overwritten.
    if (scaffold_project(view, folder, kind)) show_toast(view, "ws.views.created");
}

void refresh_day_summary(shell::RootView& view, std::chrono::milliseconds time_limit) {
    std::string folder;
    if (auto pane_folder = view.active_pane_root()) {
        folder = *pane_folder;
    } else {
        std::error_code error;
        // If the working folder cannot be read, the error_code form does not throw and the folder
        // stays an empty string.
        std::filesystem::path cwd = std::filesystem::current_path(error);
        if (!error) folder = cwd.string();
    }
    // Today's subjects are a short log, read while the window waits: a git that does not answer within the
    // operation's 2 s says so in the summary, never "no commits".
    const vantorel_core::GitBounds bounds{{}, time_limit, std::size_t{1} << 20};
    view.day_summary =
        vantorel_core::today_commit_summary(vantorel_core::today_commit_subjects(folder, bounds), view.language).text;
    send_usage_event("workspace.summary.refresh", vantorel_core::Json::object());
}

void prefill_event_date(shell::RootView& view, std::int32_t year, std::uint32_t month, std::uint32_t day) {
    char date[32];
    // Zero padding gives a fixed-width date: 2025, 3 and 7 become "2025-03-07 ". The trailing
    // space separates the date from what is typed next.
    std::snprintf(date, sizeof date, "%04d-%02u-%02u ", static_cast<int>(year), month, day);
    view.set_input(date);
    view.input_focused = true;
    view.editor_focused = false;
}

bool init_workspace_view(shell::RootView& view, WorkspaceTab kind, const std::string& folder) {
    if (folder.empty()) return true;
    // The result is kept rather than returned at once, so the usage event is sent even when a file
    // was refused.
    const bool complete = scaffold_project(view, folder, kind);
    const shell::WindowServices& services = shell::installed_window_services();
    // This hook is optional, and calling an empty std::function would throw.
    if (services.track_feature) {
        services.track_feature("workspace.view.init",
                               vantorel_core::Json{{"view", vantorel_core::workspace_tab_name(kind)}});
    }
    return complete;
}

void refresh_dashboard(shell::RootView& view) { view.dashboard_job_key.reset(); }

void open_dashboard_web(platform::ui::Context<shell::RootView>& cx) { open_with_shell_from_window(kDashboardWebAddress, cx); }

}  // namespace vantorel::handlers
