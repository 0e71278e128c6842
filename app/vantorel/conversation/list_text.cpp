/*
 * Joins list items into one styled text and keeps the result in a cache keyed by the items'
 * content. Each item is styled alone, so its ranges start from zero and have to be moved as it is
 * appended; a cache hit skips all of that work.
 */
#include "conversation/list_text.hpp"

#include "conversation/content_hash.hpp"
#include "conversation/inline_markdown.hpp"

namespace vantorel::conversation {

StyledText list_display_text(const std::vector<ListItem>& items) {
    StyledText out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ListItem& item = items[i];
        if (i != 0) out.text.push_back('\n');
        out.text.append(2 * item.level, ' ');
        out.text.append(item.marker);
        out.text.push_back(' ');
        StyledText styled = style_inline_markdown(item.text);
        // Taken after the indent and marker but before the text: for a first item at level 1 with
        // marker "-", it is 4, so a run 0 to 3 becomes 4 to 7.
        const std::size_t shift = out.text.size();
        out.text.append(styled.text);
        for (HighlightRun& run : styled.highlights) {
            run.range.start += shift;
            run.range.end += shift;
            out.highlights.push_back(std::move(run));
        }
        for (LinkSpan& link : styled.links) {
            link.range.start += shift;
            link.range.end += shift;
            out.links.push_back(std::move(link));
        }
    }
    // Runs on the finished text, so these spans need no shift.
    std::vector<LinkSpan> bare = find_link_spans(out.text);
    out.links.insert(out.links.end(), std::make_move_iterator(bare.begin()), std::make_move_iterator(bare.end()));
    return out;
}

std::shared_ptr<const StyledText> cached_list(StyledTextCache& cache, const std::vector<ListItem>& items) {
    const std::uint64_t key = list_hash(items);
    if (auto hit = cache.get(key)) return hit;
    auto shared = std::make_shared<const StyledText>(list_display_text(items));
    cache.insert(key, shared);
    return shared;
}

}  // namespace vantorel::conversation
