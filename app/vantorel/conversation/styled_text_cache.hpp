#pragma once
// The window's cache of styled texts and the lookup every timeline text goes through.

#include <cstddef>
#include <memory>
#include <string_view>

#include "conversation/render_cache.hpp"
#include "conversation/styled_text.hpp"

namespace vantorel::conversation {

// Styled texts carry theme colours: the theme switch clears the cache.
using StyledTextCache = RenderCache<StyledText>;
inline constexpr std::size_t kStyledTextSweepThreshold = 4096;

// The styled form of `text` from the cache, or built (inline markdown, then the bare links of the display
// text) and stored under `text_hash(text)`.
std::shared_ptr<const StyledText> cached_markdown(StyledTextCache& cache, std::string_view text);

}  // namespace vantorel::conversation
