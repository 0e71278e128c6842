/*
 * Scales 8-bit channels to the range 0 to 1, so 255 becomes 1.0 and 51 becomes 0.2, reading the
 * current row on each call.
 */
#include "style/theme_color.hpp"

namespace vantorel::frame {

platform::ui::Color to_color(vantorel_core::Rgba color) {
    return {static_cast<float>(color.red) / 255.0f, static_cast<float>(color.green) / 255.0f,
            static_cast<float>(color.blue) / 255.0f, static_cast<float>(color.alpha) / 255.0f};
}

platform::ui::Color theme_color(std::size_t index) {
    return to_color(vantorel_core::current_theme_row().color(index));
}

}  // namespace vantorel::frame
