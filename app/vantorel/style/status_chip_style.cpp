/*
 * Maps a stored label number to its table colour and builds the dot from the result: a colour
 * fills it, no colour leaves a bordered ring.
 */
#include "style/status_chip_style.hpp"

#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/planner/workspace_store.hpp"

namespace vantorel::handlers {

namespace slot = frame::slot;

std::optional<platform::ui::Color> status_label_color(std::optional<std::uint8_t> label) {
    // The range check comes before the table lookup, so an out-of-range value reads as no label.
    if (!label || *label >= vantorel_core::status_labels.size()) return std::nullopt;
    return platform::ui::rgb(vantorel_core::status_labels[*label].rgb);
}

platform::ui::Div status_chip_style(std::optional<std::uint8_t> label) {
    using namespace platform::ui;
    Div dot = div().size(px(11)).flex_none().rounded_full();
    if (auto color = status_label_color(label)) return std::move(dot).bg(*color);
    return std::move(dot).border(1, frame::theme_color(slot::border));
}

}  // namespace vantorel::handlers
