#pragma once
// The right side panel of a Workbench window: a header with the collapse button and the Files and Review
// tabs, then the active tab's body. The Files body is a virtual list of the project tree's visible
// entries, one row per entry; the list keeps its scroll position while the entry count stays the same.

#include <cstddef>
#include <memory>
#include <vector>

#include "file_tree/file_tree.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "state/root_view.hpp"

namespace vantorel::sidebar {

// The panel's width where the window has the room, the least one it keeps at the window's least size, and
// the narrowest it can be with its Files and Review tabs still in view (its collapse button's key hint is
// cut first).
inline constexpr float kSidePanelWidthPx = 300.0f;
inline constexpr float kSidePanelMinWidthPx = 200.0f;
inline constexpr float kSidePanelTabsWidthPx = 160.0f;

// The visible entries of one frame, shared by the rows the list builds from them.
using TreeRows = std::shared_ptr<const std::vector<file_tree::FileEntry>>;

// The whole panel for this frame.
platform::ui::Div render_side_panel(shell::RootView& view, platform::ui::Window& window,
                                    platform::ui::Context<shell::RootView>& cx);

// Row `index` of the Files list: glyph, name and, for a file, the "＠" button and (while open) its menu.
platform::ui::Div render_project_tree(const TreeRows& rows, std::size_t index, const handlers::RootHandle& root);

}  // namespace vantorel::sidebar
