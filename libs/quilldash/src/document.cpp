/*
 * Reads the name and attributes of a node, giving nullopt for one that is not an element.
 */
#include "quilldash/document.hpp"

namespace quilldash {

std::optional<std::string> element_name(platform::html::Node node) {
    if (!node.is_element()) return std::nullopt;
    return node.name();
}

std::optional<std::string> element_attr(platform::html::Node node, std::string_view name) {
    if (!node.is_element()) return std::nullopt;
    auto value = node.attribute(name);
    if (!value) return std::nullopt;
    // A copy, so the caller owns its text.
    return std::string(*value);
}

}  // namespace quilldash
