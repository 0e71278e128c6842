#pragma once
// The round label dot shown before a todo, a kanban card or a calendar event.

#include <cstdint>
#include <optional>

#include "platform/ui/element.hpp"

namespace vantorel::handlers {

// The opaque colour of a status label below 6; none for no label or a stored value of 6 or more.
std::optional<platform::ui::Color> status_label_color(std::optional<std::uint8_t> label);

// An 11 × 11 px dot that never shrinks: filled with the label's colour for labels 0 to 5, otherwise an empty
// ring with a 1 px border in theme colour 11.
platform::ui::Div status_chip_style(std::optional<std::uint8_t> label);

}  // namespace vantorel::handlers
