#pragma once
// The absolute addresses of a page's linked style sheets.

#include <string>
#include <vector>

#include "platform/html/document.hpp"

namespace quilldash {

// Appends, in document order from `node` itself down, the href of every link element whose rel contains
// "stylesheet" (any letter case) and whose href starts with "http://" or "https://".
void collect_stylesheet_links(platform::html::Node node, std::vector<std::string>& out);

}  // namespace quilldash
