#pragma once
// The rows of the workspace views dialog: one per workspace view in the order calendar, to-do, kanban,
// dashboard, each with its title and description, and at its right "✓ Created" when the view's rulebook
// exists in the dialog folder, else a Generate button. The active workspace tab's row is highlighted. The
// rulebook is looked for on the disk in every frame, so a file made or deleted elsewhere shows at once.

#include <optional>
#include <string>
#include <vector>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::dialogs {

// The four rows, in order. Without a folder every row offers Generate.
std::vector<platform::ui::Element> render_workspace_views_rows(const std::optional<std::string>& folder,
                                                               const shell::RootView& root,
                                                               handlers::RootContext& cx);

}  // namespace vantorel::dialogs
