// How the workbench row shares a window's width: the columns at their full widths where there is room,
// and where there is not, the side panel giving way first, down to the width that keeps its tabs, then the
// sidebar and the panes' column, so that the row never runs past the window's right edge.

#include <gtest/gtest.h>

#include <string>

#include "frame/column_widths.hpp"

namespace vantorel::frame {
namespace {

TEST(ColumnWidths, TheSidePanelGivesWayFirstAndTheRowFitsTheWindow) {
    const struct {
        float window;
        bool sidebar_open, side_panel_open;
        ColumnWidths expected;
    } cases[] = {
        {1600, true, true, {260, 360, 300}},
        {920, true, true, {260, 360, 300}},
        {900, true, true, {260, 360, 280}},
        {800, true, true, {240, 360, 200}},  // the window's least size: the side panel gave way first
        {700, true, true, {200, 340, 160}},
        {640, true, true, {200, 280, 160}},  // below it: the side panel keeps its tabs
        {560, true, true, {160, 240, 160}},
        {400, true, true, {160, 80, 160}},
        {640, true, false, {252, 360, 0}},
        {640, false, true, {0, 360, 252}},
        {300, false, false, {0, 244, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.window)) + (c.sidebar_open ? " sidebar" : "") +
                     (c.side_panel_open ? " side panel" : ""));
        const ColumnWidths widths = column_widths(c.window, c.sidebar_open, c.side_panel_open);
        EXPECT_EQ(widths.sidebar, c.expected.sidebar);
        EXPECT_EQ(widths.pane_column, c.expected.pane_column);
        EXPECT_EQ(widths.side_panel, c.expected.side_panel);
        const float sidebar = c.sidebar_open ? widths.sidebar : kPanelStripWidthPx;
        const float side_panel = c.side_panel_open ? widths.side_panel : kPanelStripWidthPx;
        const float full = (c.sidebar_open ? 260.0f : kPanelStripWidthPx) + 360.0f +
                           (c.side_panel_open ? 300.0f : kPanelStripWidthPx);
        if (c.window < full) {
            EXPECT_EQ(sidebar + widths.pane_column + side_panel, c.window) << "the row ends at the window's edge";
        }
    }
}

}  // namespace
}  // namespace vantorel::frame
