#pragma once
// The answer buttons that the composer's approval dock, the command-line permission prompt and the
// command-line question card share, and the accent shape the composer's send buttons take as well.

#include <string_view>

#include "platform/ui/element.hpp"

namespace vantorel::composer {

// A small text button: the label at 0.75 rem, padded 0.75 by 0.25 rem, corners of 0.375 rem, pointer cursor.
platform::ui::Div answer_button(platform::ui::ElementId id, std::string_view label);

// An answer button's box filled with the accent, its label semibold on it, but neither pointer cursor nor
// hover: a button that may not take clicks yet (the composer's send buttons share it too).
platform::ui::Div accent_button_shape(platform::ui::ElementId id, std::string_view label);
// A button made live: the pointer cursor, and dimmed a little under the pointer.
platform::ui::Div live_button(platform::ui::Div button);

// The accepting answer: the accent shape, live.
platform::ui::Div accept_answer_button(platform::ui::ElementId id, std::string_view label);

// The refusing answer of the command-line prompts: an answer button in faint text that turns to the danger
// colour over the hover wash.
platform::ui::Div deny_answer_button(platform::ui::ElementId id, std::string_view label);

// The refusing answer beside an accepting one in a card (the approval dock, the MCP servers' card): an
// answer button with a border, in secondary text, washed under the pointer.
platform::ui::Div refuse_answer_button(platform::ui::ElementId id, std::string_view label);

}  // namespace vantorel::composer
