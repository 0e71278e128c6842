#pragma once
// The in-view search bar: a small floating box over the active pane's timeline or over the terminal's
// output, with the query (typed through the window's text input), a "current/total" counter, the previous
// and next buttons and a close button. The bar draws the query; it does not edit it.

#include <cstdint>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::sidebar {

// The bar's counter: empty for a blank query, "{current}/{count}" with the current match clamped to the
// last, or the "no results" text.
std::string search_counter_text(const shell::RootView& view);

// The bar, positioned absolutely in the caller's area (its top right corner). Writes nothing.
platform::ui::Div render_search_bar(shell::RootView& view, platform::ui::Window& window,
                                    handlers::RootContext& cx);

// One of the previous and next buttons: a click steps the current match by `step`.
platform::ui::Div render_search_step_button(const handlers::RootContext& cx, platform::ui::ElementId id,
                                            const char* glyph, std::int32_t step);

// Moves the current match by `step` (wrapping at both ends) and brings it into view: the terminal scrolled
// to the matching line, or the timeline to the matching message.
void step_search_match(shell::RootView& view, std::int32_t step);

// Hides the bar and drops an unfinished composition of the focused field; the query and the matches stay.
void close_search_bar(shell::RootView& view, platform::ui::Window& window);

}  // namespace vantorel::sidebar
