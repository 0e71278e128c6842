#pragma once
// The two accessors of the document tree that the renderer reads elements through.

#include <optional>
#include <string>
#include <string_view>

#include "platform/html/document.hpp"

namespace quilldash {

// An element's local name (lower case for HTML tags); nothing for any other node.
std::optional<std::string> element_name(platform::html::Node node);
// A copy of the value of the element's first attribute whose local name equals `name` byte for byte.
std::optional<std::string> element_attr(platform::html::Node node, std::string_view name);

}  // namespace quilldash
