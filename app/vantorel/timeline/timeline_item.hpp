#pragma once
// The items of a pane's timeline list: one message row in a spaced wrapper. The active pane's items can carry
// the highlight of the in-view search's current hit; the panes beside it never do.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::conversation {

// The active pane's message the search bar's current hit names: none while the bar is closed or nothing
// matches; else the match at position min(search_selection, count − 1).
std::optional<std::size_t> highlighted_search_message(const shell::RootView& root);

// Item `index` of the active pane's timeline (an empty element past the end of `messages`); `highlighted`
// is the message that shows the search highlight.
platform::ui::Div render_timeline_item(shell::RootView& root, std::size_t index,
                                       std::optional<std::size_t> highlighted, handlers::RootContext& cx);

// Item `index` of the timeline of pane `pane`, shown beside the active one (an empty element when the pane
// or the message does not exist).
platform::ui::Div render_pane_timeline_item(shell::RootView& root, std::size_t index, std::uint64_t pane,
                                            handlers::RootContext& cx);

// Item renderers for a virtual list (`platform::ui::list`). The list builds its items while it lays out,
// after the window's render returned, so each call borrows the root view through the handle for the time
// of the item; an item of a closed window is empty.
std::function<platform::ui::Div(std::size_t)> timeline_item_renderer(handlers::RootHandle root,
                                                                     std::optional<std::size_t> highlighted);
std::function<platform::ui::Div(std::size_t)> pane_timeline_item_renderer(handlers::RootHandle root,
                                                                          std::uint64_t pane);

}  // namespace vantorel::conversation
