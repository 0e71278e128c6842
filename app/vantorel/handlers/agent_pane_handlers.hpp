#pragma once
// What the agent pane's header, bodies and timeline scrollbar do, and the active timeline's scroll handler.

#include <cstddef>
#include <string>

#include "listeners/listener_frame.hpp"

namespace platform::ui {
class ListState;
}

namespace vantorel::handlers {

// A click anywhere on the pane makes it the active pane.
void on_pane_click(RootView& view, std::size_t pane);
// "open-folder" and "pane-folder": the folder picker; the chosen folder becomes the pane's.
void on_pane_folder(RootView& view, RootContext& cx, std::size_t pane);
// "pane-folder-open": the pane's folder (as the frame showed it) opened with the desktop's program; its
// failure shows in the toast.
void on_open_pane_folder(const std::string& folder, RootContext& cx);
// "pane-views": the pane becomes active and the workspace views dialog opens on its folder.
void on_pane_views(RootView& view, std::size_t pane);
// "pane-new": the pane becomes active and gets a new session (`RootView::start_new_session`).
void on_pane_new_session(RootView& view, platform::ui::Window& window, std::size_t pane);
// "load-more": the next page of older messages in front of the timeline.
void on_load_more(RootView& view);

// The timeline scrollbar: `y` is the pointer's distance from the track's top, `viewport` the timeline's
// visible height when the frame was built. Scrolls to y / viewport of the way down (clamped to 0..1).
void on_scrollbar_position(platform::ui::ListState& state, float y, float viewport);

}  // namespace vantorel::handlers
