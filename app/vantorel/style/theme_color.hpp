#pragma once
// Theme colours as the UI layer takes them. Views name a colour by its number in the current theme row
// (0 window background … 24 scrim) and read it while they build a frame, so a change of theme shows in the
// next frame of every window.

#include <cstddef>

#include "platform/ui/geometry.hpp"
#include "vantorel_core/text/theme.hpp"

namespace vantorel::frame {

// An 8-bit theme colour as the UI layer's straight-alpha colour.
platform::ui::Color to_color(vantorel_core::Rgba color);

// Colour number `index` of the current theme row.
platform::ui::Color theme_color(std::size_t index);

}  // namespace vantorel::frame
