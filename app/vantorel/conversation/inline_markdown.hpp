#pragma once
// The inline part of the markdown subset: heading lines, bold, inline code and links, and bare web addresses.

#include <string_view>
#include <vector>

#include "conversation/styled_text.hpp"

namespace vantorel::conversation {

// The display text of `source` with the markup removed, its runs in the current theme's colours, and the
// explicit links whose targets are web addresses. Line feeds stay where they were; markup does not nest.
StyledText style_inline_markdown(std::string_view source);

// The clickable ranges of the bare links in `text`, one per white-space-separated word that reads as a link,
// without its trailing punctuation. No colour of their own.
std::vector<LinkSpan> find_link_spans(std::string_view text);

}  // namespace vantorel::conversation
