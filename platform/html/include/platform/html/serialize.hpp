#pragma once
// HTML serialisation of a node and its subtree, with SVG element and attribute names in their mixed case
// (viewBox, linearGradient), so that the markup of an inline svg reads as SVG again.

#include <string>

#include "platform/html/document.hpp"

namespace platform::html {

// Elements with their attributes in source order, text with "&", "<" and ">" escaped, attribute values
// with "&" and '"' escaped, comments kept, void HTML elements without end tags.
std::string serialize(Node node);

}  // namespace platform::html
