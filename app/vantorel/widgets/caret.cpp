/*
 * Picks the caret's colour for each half of the blink and builds canvases that paint a caret or
 * scroll its place into view. A CaretInk is made while rendering but resolved only in color(),
 * inside the paint callback, so the blink cell is read at paint time. The overlays likewise ask
 * the text layout for their position while painting.
 */
#include "widgets/caret.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;

shell::CaretBlink caret_blink_at(std::uint64_t tick) {
    // With 6 ticks a half, ticks 0 to 5 divide to 0 and show, 6 to 11 divide to 1 and hide, and 12
    // shows again.
    return (tick / kCaretBlinkTicks) % 2 == 0 ? shell::CaretBlink::Shown : shell::CaretBlink::Hidden;
}

std::size_t caret_theme_color(CaretPermission permission, shell::CaretBlink blink) {
    // Accent, else the raised surface the input box is drawn in.
    return permission == CaretPermission::Allowed && blink == shell::CaretBlink::Shown ? frame::slot::accent
                                                                                        : frame::slot::surface;
}

CaretInk CaretInk::blinking(CaretPermission permission, const ui::PaintCell<shell::CaretBlink>& blink) {
    // This ink gets no cell, so color() never reads the blink for it.
    if (permission == CaretPermission::Denied) return CaretInk(frame::theme_color(frame::slot::surface));
    // The constructor sets both halves to the shown colour; the hidden one is replaced next.
    CaretInk ink(frame::theme_color(caret_theme_color(permission, shell::CaretBlink::Shown)));
    ink.hidden_ = frame::theme_color(caret_theme_color(permission, shell::CaretBlink::Hidden));
    ink.blink_ = blink;
    return ink;
}

ui::Color CaretInk::color(ui::PaintContext& paint) const {
    if (!blink_) return shown_;
    return paint.read(*blink_) == shell::CaretBlink::Shown ? shown_ : hidden_;
}

// For example 13 × 1.5 = 19.5 gives 20.
float rounded_px(float font_size, float factor) {
    // std::round takes halves away from zero.
    return std::round(font_size * factor);
}

namespace {

// A canvas over its whole parent that paints at the place of `offset` in `layout`.
ui::Div over_parent(ui::Div canvas) {
    return std::move(canvas).absolute().top(ui::px(0)).left(ui::px(0)).size_full();
}

}  // namespace

ui::Div caret_overlay(ui::TextLayout layout, std::size_t offset, CaretInk ink, std::optional<std::uint64_t> reveal) {
    return over_parent(ui::canvas([](ui::Bounds, ui::Window&) {},
                                  [layout = std::move(layout), offset, ink = std::move(ink),
                                   reveal](ui::Bounds, ui::PaintContext& paint) {
                                      // Looked up while painting, not while building: the editor
                                      // line takes its layout handle before the text is even
                                      // placed in an element.
                                      std::optional<ui::CaretPosition> caret = layout.position_for_index(offset);
                                      if (!caret) return;
                                      // On a whole pixel: the monospace face's advances are fractional, and a
                                      // caret between two pixels is drawn blurred.
                                      const ui::Point at{std::round(caret->origin.x), caret->origin.y};
                                      // Only x is rounded: at x = 10.4 the bar covers 10 to 11.5,
                                      // while its top and height stay as the layout gives them.
                                      paint.fill_rect({at, {kCaretWidthPx, caret->line_height}}, ink.color(paint));
                                      if (reveal) paint.reveal({at, {kCaretWidthPx, caret->line_height}}, *reveal);
                                  }));
}

ui::Div reveal_overlay(ui::TextLayout layout, std::size_t offset, std::uint64_t reveal) {
    return over_parent(ui::canvas([](ui::Bounds, ui::Window&) {},
                                  [layout = std::move(layout), offset, reveal](ui::Bounds, ui::PaintContext& paint) {
                                      std::optional<ui::CaretPosition> at = layout.position_for_index(offset);
                                      // The position stays unrounded because nothing is drawn
                                      // here; the caret's width only gives the rectangle an
                                      // extent.
                                      if (at) paint.reveal({at->origin, {kCaretWidthPx, at->line_height}}, reveal);
                                  }))
        .id(kSelectionEndRevealId);
}

// The bar fills the bounds it is given, and flex_none keeps a crowded row from squeezing it. At
// 1.5 px wide and any greater height the corner radius is 0.75 px.
ui::Div caret_bar(float height, CaretInk ink) {
    return ui::canvas([](ui::Bounds, ui::Window&) {},
                      [ink = std::move(ink)](ui::Bounds bounds, ui::PaintContext& paint) {
                          // Round ends: each corner half the bar's narrow side.
                          const float radius = std::min(bounds.size.width, bounds.size.height) / 2;
                          paint.fill_rect(bounds, ink.color(paint), {radius, radius, radius, radius});
                      })
        .w(ui::px(kCaretWidthPx))
        .h(ui::px(height))
        .flex_none();
}

}  // namespace vantorel::dialogs
