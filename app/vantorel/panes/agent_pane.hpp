#pragma once
// One agent pane of the Workbench's split layout: a framed column with the pane's folder, session and agent
// buttons, the conversation (the active pane's scrollable timeline, another pane's history list or a
// placeholder) and, while the pane's agent works on a turn, a status line.
//
// The active pane draws from the window's visible messages, every other pane from its stored list. The
// pane keeps nothing of its own: the list states and their signatures live in the root view and are
// brought up to date here, in every frame, so that a streaming reply re-measures only the last item.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "vantorel_core/store/chat_records.hpp"

namespace platform::ui {
class ListState;
}

namespace vantorel::panes {

platform::ui::Div render_agent_pane(shell::RootView& view, handlers::RootContext& cx, std::size_t pane,
                                    platform::ui::Window& window);

// Whether at least one of the four workspace view files ("calendar", "todo", "kanban", "dashboard", each
// "{}.md" in the folder's ".vantorel") is missing; an unreadable one counts as missing.
bool workspace_views_missing(const std::string& folder);

// The active timeline's signature: 2 × the byte length of the last message plus its role (User 0,
// Assistant 1), or -1 for no messages.
std::int64_t timeline_signature(std::span<const vantorel_core::ChatMessage> messages);
// A history list's signature: count × 1000003 plus the byte length of the last message, wrapping.
std::uint64_t history_signature(std::span<const vantorel_core::ChatMessage> messages);

// Brings the timeline list state up to the active pane's messages: a reset for another pane or fewer
// messages, older ones spliced in front keeping the view, new ones appended with a scroll to the end, a
// changed last message re-measured (and followed while the view is at the bottom).
void sync_timeline(shell::RootView& view);
// Resets the pane's history list state when its messages' signature changed.
void sync_history_list(shell::RootView& view, std::size_t pane);

// The timeline scrollbar: none while the list was not laid out, is no higher than a pixel or does not
// overflow. Lengths in px; `overflow` is the content height beyond the viewport.
struct ScrollbarGeometry {
    float viewport = 0;
    float overflow = 0;
    float thumb_top = 0;
    float thumb_height = 0;
    bool operator==(const ScrollbarGeometry&) const = default;
};
inline constexpr float kMinThumbHeight = 20;
std::optional<ScrollbarGeometry> scrollbar_geometry(float viewport, float content, float scroll_fraction);

// "·", "··", "···", "···" over every 16 update steps.
std::string_view status_dots(std::uint64_t tick);

}  // namespace vantorel::panes
