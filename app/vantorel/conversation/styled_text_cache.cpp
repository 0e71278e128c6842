/*
 * Looks a text up by its hash and, on a miss, styles it, adds the bare links and stores the result
 * that caller and cache then share.
 */
#include "conversation/styled_text_cache.hpp"

#include "conversation/content_hash.hpp"
#include "conversation/inline_markdown.hpp"

namespace vantorel::conversation {

std::shared_ptr<const StyledText> cached_markdown(StyledTextCache& cache, std::string_view text) {
    const std::uint64_t key = text_hash(text);
    if (auto hit = cache.get(key)) return hit;
    StyledText styled = style_inline_markdown(text);
    // The scan reads the display text, so its ranges fit `styled.text`, not the markdown source.
    std::vector<LinkSpan> bare = find_link_spans(styled.text);
    styled.links.insert(styled.links.end(), std::make_move_iterator(bare.begin()), std::make_move_iterator(bare.end()));
    auto shared = std::make_shared<const StyledText>(std::move(styled));
    cache.insert(key, shared);
    return shared;
}

}  // namespace vantorel::conversation
