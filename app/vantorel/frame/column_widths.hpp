#pragma once
// How the workbench row shares the window's width between the sidebar, the panes' column and the side
// panel. Where the window is narrower than the three at their full widths (a window manager may also make
// it narrower than the least size the window asks for), the columns give way in turn, each down to a floor:
// the side panel first, then the sidebar, then the side panel again down to the width that still shows its
// tabs, then the panes' column, the sidebar, and last the panes' column to nothing. So the side panel's
// tabs stay in the window at any width the window manager allows.

namespace vantorel::frame {

// The width of the strip that stands in for a closed sidebar or side panel.
inline constexpr float kPanelStripWidthPx = 28.0f;

// The least width of the panes' column where the window has the room for it.
inline constexpr float kPaneColumnMinWidthPx = 360.0f;

struct ColumnWidths {
    float sidebar = 0;      // 0 while the sidebar is closed (its strip stands there)
    float pane_column = 0;  // the least width of the panes' column, which takes all the panels leave
    float side_panel = 0;   // 0 while the side panel is closed
};

ColumnWidths column_widths(float window_width, bool sidebar_open, bool side_panel_open);

}  // namespace vantorel::frame
