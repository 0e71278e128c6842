#pragma once
// The layout tree builder: one element and its subtree become layout engine nodes and the parallel tree of
// render boxes. Block flow is a flex column, inline flow a wrapping row of word leaves.

#include <deque>
#include <string>
#include <vector>

#include "platform/html/document.hpp"
#include "platform/layout/tree.hpp"
#include "quilldash/boxes.hpp"
#include "quilldash/images.hpp"
#include "quilldash/style.hpp"
#include "quilldash/text.hpp"

namespace quilldash {

// Block-mode elements nested deeper than this are built as empty leaves, so no document can exhaust the stack.
constexpr int max_block_depth = 512;

// Where the builder puts what it makes: the engine tree, and the text contexts its leaves point to (stable
// addresses for the life of the tree); and what the page's pictures and loads may still use, when bounded.
struct LayoutTarget {
    platform::layout::LayoutTree& tree;
    std::deque<TextMeasure>& measures;
    PageBudget* budget = nullptr;
};

RenderBox build_layout_tree(platform::html::Node element, LayoutTarget target, const std::vector<StyleRule>& rules,
                            Rgb inherited_color, float inherited_font_size, bool allow_network);

// The raw text of every descendant text node in document order, nothing in between.
std::string element_text(platform::html::Node node);

}  // namespace quilldash
