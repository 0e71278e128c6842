#pragma once
// The answer buttons that the composer's approval dock, the command-line permission prompt and the
// command-line question card share.

#include <string_view>

#include "platform/ui/element.hpp"

namespace vantorel::composer {

// A small text button: the label at 0.75 rem, padded 0.75 by 0.25 rem, corners of 0.375 rem, pointer cursor.
platform::ui::Div answer_button(platform::ui::ElementId id, std::string_view label);

// The accepting answer: an answer button filled with the accent, its label semibold on it, dimmed a little
// under the pointer.
platform::ui::Div accept_answer_button(platform::ui::ElementId id, std::string_view label);

// The refusing answer of the command-line prompts: an answer button in faint text that turns to the danger
// colour over the hover wash.
platform::ui::Div deny_answer_button(platform::ui::ElementId id, std::string_view label);

}  // namespace vantorel::composer
