#pragma once
// The colours of the current theme row as the UI layer paints them. Views name theme colours by their
// number in the row (0 window background … 24 scrim) and read the row anew in every frame, so a change of
// theme shows in the next frame.

#include <cstddef>

#include "platform/ui/geometry.hpp"
#include "vantorel_core/text/theme.hpp"

namespace vantorel::dialogs {

// The theme colours the text input and the editor lines use, by number.
namespace theme_color {
inline constexpr std::size_t kRaisedSurface = 1;
inline constexpr std::size_t kPrimaryText = 6;
inline constexpr std::size_t kSecondaryText = 7;
inline constexpr std::size_t kFaintText = 9;
inline constexpr std::size_t kAccent = 14;
inline constexpr std::size_t kTextOnAccent = 15;
}  // namespace theme_color

// An 8-bit theme colour as the UI layer's straight RGBA.
inline platform::ui::Color to_ui_color(vantorel_core::Rgba color) {
    return {static_cast<float>(color.red) / 255.0f, static_cast<float>(color.green) / 255.0f,
            static_cast<float>(color.blue) / 255.0f, static_cast<float>(color.alpha) / 255.0f};
}

// Colour number `index` of the current theme row.
inline platform::ui::Color theme_ui_color(std::size_t index) {
    return to_ui_color(vantorel_core::current_theme_row().color(index));
}

}  // namespace vantorel::dialogs
