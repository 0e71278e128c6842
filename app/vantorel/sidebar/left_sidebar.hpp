#pragma once
// The left sidebar of a Workbench window: the collapse header, the open panes (for layouts of two panes or
// more), the projects with their stored sessions, and the bottom bar that opens a folder, pairs a phone and
// opens the settings. Built every frame from the root view; before building it brings the project list in
// line with the session index (at most every 30 s).

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "state/root_view.hpp"

namespace vantorel::sidebar {

// The sidebar's width where the window has the room, and the least one it keeps beside the panes' column
// at the window's least size.
inline constexpr float kSidebarWidthPx = 260.0f;
inline constexpr float kSidebarMinWidthPx = 200.0f;

// The session sync runs once this much time has passed since the last one.
inline constexpr std::chrono::milliseconds kSessionSyncInterval{30'000};

// The title word of the open-panes section for a layout ("Left/right", "Quad", …) in the language.
std::string_view layout_label(vantorel_core::SplitLayout layout, vantorel_core::Language language);

// Upkeep before the sidebar is built: when `kSessionSyncInterval` has passed since `sidebar_mark`, the
// legacy session files are migrated, each project keeps only the labels the session index still lists for
// it and gains, at the end and in index order, the ones it lacks; then projects no pane shows are dropped.
// Writes no file of its own.
void sync_sidebar_sessions(shell::RootView& view, shell::Instant now);

// The whole sidebar for this frame.
platform::ui::Div render_sidebar(shell::RootView& view, platform::ui::Window& window,
                                 platform::ui::Context<shell::RootView>& cx);

// Iterates the rows of the open-panes section: each step gives the row of the next listed pane.
class PaneRows {
  public:
    PaneRows(std::vector<std::optional<std::string>> folders, std::size_t active_pane, handlers::RootHandle root,
             vantorel_core::Language language);
    // The next row, or none after the last pane.
    std::optional<platform::ui::Div> render_pane_row();

  private:
    std::vector<std::optional<std::string>> folders_;
    std::size_t next_ = 0;
    std::size_t active_pane_;
    handlers::RootHandle root_;
    vantorel_core::Language language_;
};

// One project: its row, the session rows while it is expanded, and its action menu while open.
platform::ui::Div render_project_item(const shell::RootView& view, std::size_t ix,
                                      const vantorel_core::SidebarProject& project,
                                      const std::string& current_session,
                                      const std::optional<std::string>& current_project,
                                      const handlers::RootContext& cx);

// One stored session of project `ix` at position `j`; current when the project is active and `label` is
// the session shown in the active pane. The label shows in `language`.
platform::ui::Div render_session_row(std::size_t ix, std::size_t j, const std::string& label,
                                     const std::string& current_session, bool active_project,
                                     vantorel_core::Language language, const handlers::RootContext& cx);

}  // namespace vantorel::sidebar
