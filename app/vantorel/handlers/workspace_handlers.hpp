#pragma once
// What the controls of the workspace view, its tab strip, its rulebook bar and the calendar's summary and
// day cells do to the window. Each runs as a listener on the window's root view; the caller redraws.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "vantorel_core/planner/workspace_tab.hpp"

namespace platform::ui {
template <class T>
class Context;
}
namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// "ws-open-settings": opens the settings panel on its general tab, which holds the workspace tab switches.
void open_settings_general_tab(shell::RootView& view);
// "ws-view-add": shows or hides the workspace views dialog; opening it takes a copy of the active pane's
// folder (none when the pane has none).
void toggle_views_dialog(shell::RootView& view);
// "ws-input": the keyboard goes to the window's text input.
void focus_workspace_input(shell::RootView& view);

// "ws-tab": makes the kind the active tab, saves the UI settings and sends "workspace.tab.open".
void open_workspace_tab(shell::RootView& view, vantorel_core::WorkspaceTab kind);
// "ws-tab-l" / "ws-tab-r": swaps the kind's first entry with its neighbour (nothing at the ends or when the
// kind is not listed) and saves the UI settings in every case. The active tab stays.
void move_workspace_tab_left(shell::RootView& view, vantorel_core::WorkspaceTab kind);
void move_workspace_tab_right(shell::RootView& view, vantorel_core::WorkspaceTab kind);

// The text-table key of a tab kind's name: "workspace.<kind>".
std::string_view workspace_tab_label_key(vantorel_core::WorkspaceTab kind);

// The rulebook file of a tab kind in a project folder: `<folder>/.vantorel/<kind>.md`.
std::filesystem::path rulebook_path(const std::filesystem::path& folder, vantorel_core::WorkspaceTab kind);
// That file as the views show it, relative to the project folder: ".vantorel/<kind>.md".
std::string rulebook_shown_path(vantorel_core::WorkspaceTab kind);
// Whether that rulebook file exists (its link followed); a failed query counts as no file.
bool rulebook_exists(const std::filesystem::path& folder, vantorel_core::WorkspaceTab kind);
// Scaffolds the project folder for the kind (handlers/project_scaffold.hpp): every refused file is logged,
// and the first one shown in the window's toast ("not created: CLAUDE.md links outside the project"). True
// when nothing was refused.
bool scaffold_project(shell::RootView& view, const std::filesystem::path& folder, vantorel_core::WorkspaceTab kind);
// "ws-rulebook-action": opens the rulebook when it existed as the bar was drawn (an opener's failure shows in
// the toast); otherwise scaffolds the project folder for the kind, and the toast says "✓ Created" or what
// was refused.
void open_or_create_rulebook(shell::RootView& view, bool existed, const std::filesystem::path& folder,
                             vantorel_core::WorkspaceTab kind, platform::ui::Context<shell::RootView>& cx);

// "day-summary-btn": runs git for today's commit subjects in the active pane's folder (the working folder
// when the pane has none), keeps their summary in `day_summary` and sends "workspace.summary.refresh".
// The window waits for git at most `time_limit`; past it the summary says the commits could not be read.
inline constexpr std::chrono::milliseconds kDaySummaryTimeLimit{2000};
void refresh_day_summary(shell::RootView& view, std::chrono::milliseconds time_limit = kDaySummaryTimeLimit);
// "cal-day": puts "YYYY-MM-DD " into the input and gives it the keyboard focus; the store is not changed.
void prefill_event_date(shell::RootView& view, std::int32_t year, std::uint32_t month, std::uint32_t day);

// Prepares a project folder for a workspace view (its rulebook and, for the dashboard, the data-source file)
// through scaffold_project and sends "workspace.view.init" with {"view": the kind's name}. An empty folder
// does nothing. False when a file was refused (the toast says which).
bool init_workspace_view(shell::RootView& view, vantorel_core::WorkspaceTab kind, const std::string& folder);

// The local dashboard editing page that "dash-web" opens.
inline constexpr std::string_view kDashboardWebAddress = "http://localhost:5176";
// "dash-refresh": forgets the project of the last dashboard job, so the update loop starts a new one at its
// next step (or right after the running one ends). What is shown stays until the new job replaces it.
void refresh_dashboard(shell::RootView& view);
// "dash-web": hands the local dashboard page to the desktop's browser; an opener's failure shows in the toast.
void open_dashboard_web(platform::ui::Context<shell::RootView>& cx);

}  // namespace vantorel::handlers
