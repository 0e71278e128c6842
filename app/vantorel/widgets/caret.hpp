#pragma once
// The blinking caret shared by the text input and the editor lines: its colour in each half of the blink, the
// half a tick of the window's update loop falls in, and the elements that paint it. A blinking caret reads the
// window's blink cell while it paints, so a blink repaints the caret alone.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/ui/element.hpp"
#include "platform/ui/paint_cell.hpp"
#include "platform/ui/text.hpp"
#include "state/root_view.hpp"

namespace vantorel::dialogs {

inline constexpr float kCaretWidthPx = 1.5f;
// The caret shows for this many update-loop ticks, then hides for as many.
inline constexpr std::uint64_t kCaretBlinkTicks = 6;

// Whether the caret may show at all.
enum class CaretPermission { Allowed, Denied };

// The half of the blink a tick falls in: the shown half first.
shell::CaretBlink caret_blink_at(std::uint64_t tick);

// The theme colour number of the caret: the accent while permitted and in the shown half of the blink, else
// the raised surface (the caret then blends into the input box).
std::size_t caret_theme_color(CaretPermission permission, shell::CaretBlink blink);

// The colour a caret paints in: one colour, or the colour of the half of the blink a blink cell holds.
class CaretInk {
  public:
    CaretInk(platform::ui::Color fixed) : shown_(fixed), hidden_(fixed) {}  // NOLINT: a colour is an ink
    // The caret of a field with `permission`, blinking with `blink`; a denied caret does not blink.
    static CaretInk blinking(CaretPermission permission, const platform::ui::PaintCell<shell::CaretBlink>& blink);
    // The colour for this paint, reading the blink cell when there is one.
    platform::ui::Color color(platform::ui::PaintContext& paint) const;

  private:
    platform::ui::Color shown_, hidden_;
    std::optional<platform::ui::PaintCell<shell::CaretBlink>> blink_;
};

// `font_size × factor` rounded to whole pixels, halves away from zero.
float rounded_px(float font_size, float factor);

// An absolutely placed canvas over its parent that paints the caret bar at `offset` of `layout`: 1.5 px
// wide, one layout line high, top-left at the offset's position; nothing when the layout gives no position.
// With a `reveal` number (one that changes with every edit and caret move) the nearest scrolling box also
// brings the caret's line into view, once per number: the box follows the caret as the text changes and
// stays where the wheel put it between.
platform::ui::Div caret_overlay(platform::ui::TextLayout layout, std::size_t offset, CaretInk ink,
                                std::optional<std::uint64_t> reveal = std::nullopt);

// The same canvas painting nothing: it only brings the line at `offset` into view, once per `reveal` number
// (the moving end of a selection, which has no caret drawn).
platform::ui::Div reveal_overlay(platform::ui::TextLayout layout, std::size_t offset, std::uint64_t reveal);
// The id of that overlay: it paints nothing, so it is no caret.
inline constexpr const char* kSelectionEndRevealId = "selection-end-reveal";

// A caret bar of its own in the flow (an empty field's, before its placeholder): 1.5 px wide, `height`
// high, with round ends.
platform::ui::Div caret_bar(float height, CaretInk ink);

}  // namespace vantorel::dialogs
