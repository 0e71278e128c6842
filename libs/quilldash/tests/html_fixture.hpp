#pragma once
// Small parsed documents for the renderer's tests: the first element of a tag, found through the node view.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/html/document.hpp"

namespace quilldash::testing_html {

inline std::optional<platform::html::Node> find_first(platform::html::Node node, std::string_view name) {
    for (std::size_t i = 0; i < node.child_count(); ++i) {
        platform::html::Node child = node.child(i);
        if (child.is_element() && child.name() == name) return child;
        if (auto found = find_first(child, name)) return found;
    }
    return std::nullopt;
}

// A parsed document kept alive with the element looked up in it.
struct Parsed {
    platform::html::Document doc;
    platform::html::Node element;

    Parsed(std::string_view html, std::string_view tag)
        : doc(platform::html::Document::parse(html)), element(lookup(doc, tag)) {}

    static platform::html::Node lookup(const platform::html::Document& doc, std::string_view tag) {
        auto found = find_first(doc.document_node(), tag);
        if (!found) throw std::runtime_error("no element " + std::string(tag));
        return *found;
    }
};

}  // namespace quilldash::testing_html
