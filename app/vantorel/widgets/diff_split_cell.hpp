#pragma once
// One side of a row of the side-by-side diff: a change marker and one line of text.

#include <optional>
#include <string>

#include "platform/ui/element.hpp"

namespace vantorel::dialogs {

// The marker column's width, px: it stays the same at every font size.
inline constexpr float kDiffMarkerWidthPx = 10.0f;

// `line` is absent when this side of the row has no line. A changed side shows its marker in `text_color`
// on `background`; an unchanged one has no background, muted text and a blank marker.
platform::ui::Div diff_split_cell(std::optional<std::string> line, bool changed, std::string marker,
                                  platform::ui::Color text_color, platform::ui::Color background);

}  // namespace vantorel::dialogs
