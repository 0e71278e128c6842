#pragma once
// Styles for labels that share a row with controls.

#include <utility>

#include "platform/ui/element.hpp"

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

}  // namespace platform::ui
