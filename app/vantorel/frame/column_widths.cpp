#include "frame/column_widths.hpp"

#include <algorithm>

#include "sidebar/left_sidebar.hpp"
#include "sidebar/side_panel.hpp"

namespace vantorel::frame {

namespace {

// Where the room runs short, the panes' column first keeps enough for a pane's header and the composer's
// chips on two lines, and the sidebar enough for a project's name and its buttons.
constexpr float kPaneColumnNarrowWidthPx = 280.0f;
constexpr float kSidebarNarrowWidthPx = 160.0f;

}  // namespace

ColumnWidths column_widths(float window_width, bool sidebar_open, bool side_panel_open) {
    ColumnWidths widths{.sidebar = sidebar_open ? sidebar::kSidebarWidthPx : 0,
                        .pane_column = kPaneColumnMinWidthPx,
                        .side_panel = side_panel_open ? sidebar::kSidePanelWidthPx : 0};
    const float strips = (sidebar_open ? 0 : kPanelStripWidthPx) + (side_panel_open ? 0 : kPanelStripWidthPx);
    float short_by = widths.sidebar + widths.pane_column + widths.side_panel + strips - window_width;
    const struct {
        float ColumnWidths::*column;
        float floor;
    } order[] = {
        {&ColumnWidths::side_panel, sidebar::kSidePanelMinWidthPx},
        {&ColumnWidths::sidebar, sidebar::kSidebarMinWidthPx},
        {&ColumnWidths::side_panel, sidebar::kSidePanelTabsWidthPx},
        {&ColumnWidths::pane_column, kPaneColumnNarrowWidthPx},
        {&ColumnWidths::sidebar, kSidebarNarrowWidthPx},
        {&ColumnWidths::pane_column, 0},
    };
    for (const auto& step : order) {
        if (short_by <= 0) break;
        float& width = widths.*step.column;
        // A closed panel has nothing to give.
        const float given = width > 0 ? std::clamp(width - step.floor, 0.0f, short_by) : 0.0f;
        width -= given;
        short_by -= given;
    }
    return widths;
}

}  // namespace vantorel::frame
