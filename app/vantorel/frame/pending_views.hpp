#pragma once
// Call points for the views that the frame places but other parts of the window draw. Each stands where
// its view goes in the frame and gives what the frame may show until that view is wired in: an empty
// element for a region, nothing for a layer. The frame's own steps call only these, so wiring a view in
// changes one function here.

#include <optional>
#include <string>

#include "handlers/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::frame {

// --- Regions of the main area ---------------------------------------------------------------------------
platform::ui::Div sidebar_slot(shell::RootView& view, platform::ui::Window& window, handlers::RootContext& cx);
platform::ui::Div side_panel_slot(shell::RootView& view, platform::ui::Window& window, handlers::RootContext& cx);
// The editor pane of the open file.
platform::ui::Div editor_pane_slot(shell::RootView& view, platform::ui::Window& window, handlers::RootContext& cx);

// --- Layers -----------------------------------------------------------------------------------------------
std::optional<platform::ui::Div> command_palette_slot(shell::RootView& view, platform::ui::Window& window,
                                                      handlers::RootContext& cx);
std::optional<platform::ui::Div> file_picker_slot(shell::RootView& view, platform::ui::Window& window,
                                                  handlers::RootContext& cx);
std::optional<platform::ui::Div> settings_panel_slot(shell::RootView& view, platform::ui::Window& window,
                                                     handlers::RootContext& cx);
// The first-run wizard's content (the frame wraps it in the modal backdrop).
std::optional<platform::ui::Div> onboarding_slot(shell::RootView& view, platform::ui::Window& window,
                                                 handlers::RootContext& cx);

// --- Parts of the frame's own cards -----------------------------------------------------------------------
// The help card's three sections: the modes, every rebindable shortcut, the rulebooks.
platform::ui::Div modes_help_slot(shell::RootView& view);
platform::ui::Div shortcuts_help_slot(shell::RootView& view);
platform::ui::Div rulebook_help_slot(shell::RootView& view);
// One row of the views dialog for a workspace view kind (0 to-do, 1 kanban, 2 calendar, 3 dashboard).
platform::ui::Div workspace_views_row_slot(int kind, shell::RootView& view, const std::optional<std::string>& folder,
                                           handlers::RootContext& cx);

}  // namespace vantorel::frame
