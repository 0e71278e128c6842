#pragma once
// Where the conversation search's hits stand in a conversation that shows only its last messages: the hits
// are numbered over the whole conversation (the hidden older messages first, then the visible ones), so a
// hit not loaded yet counts too, and bringing one into view loads the older messages as far as it.

#include <cstddef>
#include <optional>

#include "vantorel_core/state/app_state.hpp"

namespace vantorel_core {

// The visible index of the message numbered `position` over the whole conversation; none while it is still
// among the older messages.
std::optional<std::size_t> visible_message_index(const AppState& state, std::size_t position);

// Loads older messages until the message numbered `position` is visible; its visible index (the last
// visible message for a position past the end, 0 for an empty conversation).
std::size_t reveal_message(AppState& state, std::size_t position);

}  // namespace vantorel_core
