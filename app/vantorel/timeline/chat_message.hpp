#pragma once
// One row of a pane's conversation timeline: a user message as a bubble at the right edge, an assistant
// message as a labelled column of its segments. Every row fades in once and carries a copy button that shows
// while the pointer is over the row.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "conversation/segment.hpp"
#include "conversation/shown_text.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "vantorel_core/store/chat_records.hpp"

namespace vantorel::conversation {

// How long a new row takes to fade in.
inline constexpr double kRowFadeInMs = 220;

// The fade-in's curve over the animation's linear progress t (0..1): 1 − (1 − t)³.
float row_fade_in(float t);

// The segments of an assistant text as the window shows it (shown_message_text) from the window's segment
// cache, parsed and stored on a miss. The list is shared with the cache and never changed after it is made.
std::shared_ptr<const std::vector<Segment>> cached_segments(shell::RootView& root, std::string_view text,
                                                            LongText long_text = LongText::Tail);

// Whether the assistant message at `message_index` of the active list shows its tail or, once its "Show
// earlier" button was clicked, the whole text.
LongText message_long_text(const shell::RootView& root, std::uint64_t message_index);

// The row of `message`, the message at `message_index` of pane `pane`'s list.
platform::ui::Element render_chat_message(shell::RootView& root, std::uint64_t pane, std::uint64_t message_index,
                                          const vantorel_core::ChatMessage& message, handlers::RootContext& cx);

}  // namespace vantorel::conversation
