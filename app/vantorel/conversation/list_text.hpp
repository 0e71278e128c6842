#pragma once
// A list shown and copied as one text: items on their own lines, two spaces per level, the marker, a space and
// the item's styled text, with the item runs and links moved to their place in the joined text.

#include <memory>
#include <vector>

#include "conversation/segment.hpp"
#include "conversation/styled_text.hpp"
#include "conversation/styled_text_cache.hpp"

namespace vantorel::conversation {

// The joined display text with its runs and links; the bare links of the whole text come last.
StyledText list_display_text(const std::vector<ListItem>& items);

// The list's styled text from the window's styled-text cache under `list_hash`, or built and stored.
std::shared_ptr<const StyledText> cached_list(StyledTextCache& cache, const std::vector<ListItem>& items);

}  // namespace vantorel::conversation
