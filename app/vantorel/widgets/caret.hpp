#pragma once
// The blinking caret shared by the text input and the editor lines: its colour for a tick of the window's
// update loop, and the overlay that paints it where a text layout places a byte offset.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/ui/element.hpp"
#include "platform/ui/text.hpp"

namespace vantorel::dialogs {

inline constexpr float kCaretWidthPx = 1.5f;
// The caret shows for this many update-loop ticks, then hides for as many.
inline constexpr std::uint64_t kCaretBlinkTicks = 6;

// Whether the caret may show at all.
enum class CaretPermission { Allowed, Denied };

// The theme colour number of the caret: the accent while permitted and in the visible phase of the blink,
// else the raised surface (the caret then blends into the input box).
std::size_t caret_theme_color(CaretPermission permission, std::uint64_t tick);

// `font_size × factor` rounded to whole pixels, halves away from zero.
float rounded_px(float font_size, float factor);

// An absolutely placed canvas over its parent that paints the caret bar at `offset` of `layout`: 1.5 px
// wide, one layout line high, top-left at the offset's position; nothing when the layout gives no position.
// With a `reveal` number (one that changes with every edit and caret move) the nearest scrolling box also
// brings the caret's line into view, once per number: the box follows the caret as the text changes and
// stays where the wheel put it between.
platform::ui::Div caret_overlay(platform::ui::TextLayout layout, std::size_t offset, platform::ui::Color color,
                                std::optional<std::uint64_t> reveal = std::nullopt);

}  // namespace vantorel::dialogs
