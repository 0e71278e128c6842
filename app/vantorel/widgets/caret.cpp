#include "widgets/caret.hpp"

#include <cmath>
#include <optional>
#include <utility>

#include "style/theme_slots.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;

std::size_t caret_theme_color(CaretPermission permission, std::uint64_t tick) {
    const bool visible_phase = (tick / kCaretBlinkTicks) % 2 == 0;
    // Accent, else the raised surface the input box is drawn in.
    return permission == CaretPermission::Allowed && visible_phase ? frame::slot::accent : frame::slot::surface;
}

float rounded_px(float font_size, float factor) {
    // std::round takes halves away from zero.
    return std::round(font_size * factor);
}

ui::Div caret_overlay(ui::TextLayout layout, std::size_t offset, ui::Color color, std::optional<std::uint64_t> reveal) {
    return ui::canvas([](ui::Bounds, ui::Window&) {},
                      [layout = std::move(layout), offset, color, reveal](ui::Bounds, ui::PaintContext& paint) {
                          std::optional<ui::CaretPosition> caret = layout.position_for_index(offset);
                          if (!caret) return;
                          // On a whole pixel: the monospace face's advances are fractional, and a caret
                          // between two pixels is drawn blurred.
                          const ui::Point at{std::round(caret->origin.x), caret->origin.y};
                          paint.fill_rect({at, {kCaretWidthPx, caret->line_height}}, color);
                          if (reveal) paint.reveal({at, {kCaretWidthPx, caret->line_height}}, *reveal);
                      })
        .absolute()
        .top(ui::px(0))
        .left(ui::px(0))
        .size_full();
}

}  // namespace vantorel::dialogs
