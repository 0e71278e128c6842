#pragma once
// Styles for labels that share a row with controls.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ui/element.hpp"
#include "platform/ui/text_metrics.hpp"

namespace platform::ui {

// A label that gives way to the controls beside it: one line, never wrapped, as narrow as its row leaves
// it (down to nothing), and cut short with "…" where it does not fit. The element's text stays whole, so
// whatever reads the element (tests, an accessible name) gets all of it.
inline Div truncate(Div label) {
    return std::move(label).flex_shrink(1).min_w(px(0)).overflow_hidden().text_ellipsis();
}

// The same for names that tell themselves apart at their ends (files numbered one after another, paths
// deep in one folder): the "…" stands for the middle, so the start and the end both show.
inline Div truncate_middle(Div label) {
    return std::move(label).flex_shrink(1).min_w(px(0)).overflow_hidden().text_ellipsis_middle();
}

// A button in a row that may be too narrow for all of its label: it shrinks and cuts the label with "…",
// but never below the label's first character and the "…" after it, so it still tells what it is and stays
// wide enough to click. `label` is the button's text, drawn in the sans face at `font_size` px, and
// `padding_x` the button's padding on each side.
inline Div shrink_keeping_first_glyph(Div button, std::string_view label, float font_size, float padding_x) {
    const std::string_view first = first_grapheme(label);
    const float whole = sans_text_width(label, font_size);
    const float least = first.size() == label.size()
                            ? whole
                            : std::min(whole, sans_text_width(std::string(first) + "…", font_size));
    return std::move(button)
        .flex_shrink(1)
        .min_w(px(std::ceil(least) + 1 + 2 * padding_x))
        .overflow_hidden()
        .text_ellipsis();
}

}  // namespace platform::ui
