#pragma once
// The text nodes below a node in document order, walked with an explicit stack of (node, next child) so deep
// documents cannot exhaust the call stack. Shared by the builder's and the cascade's text collection.

#include <utility>
#include <vector>

#include "platform/html/document.hpp"

namespace quilldash::detail {

// Calls `on_text` for each text node; descends into a child only when `descend(child)` is true.
template <typename Descend, typename OnText>
void for_each_text_node(platform::html::Node node, Descend descend, OnText on_text) {
    using platform::html::Node;
    std::vector<std::pair<Node, std::size_t>> stack;
    stack.emplace_back(node, 0);
    while (!stack.empty()) {
        auto& [current, next] = stack.back();
        if (next == current.child_count()) {
            stack.pop_back();
            continue;
        }
        const Node child = current.child(next++);
        if (child.kind() == platform::html::NodeKind::Text) on_text(child);
        else if (descend(child)) stack.emplace_back(child, 0);
    }
}

}  // namespace quilldash::detail
