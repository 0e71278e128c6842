// Bringing the current conversation-search hit into view.

#include <algorithm>

#include "conversation/selectable_text.hpp"
#include "conversation/shown_text.hpp"
#include "handlers/timeline_text.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/state/conversation_search.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::shell {

void RootView::show_search_hit() {
    const std::vector<std::size_t> hits = search_matches();
    if (hits.empty()) return;
    // The hit index may point past the hits after the query narrowed them: the last one is shown.
    const std::size_t current = std::min(search_selection, hits.size() - 1);
    // A hit among the older messages loads them as far as that message first; the texts shown whole stay
    // with their messages, which now stand further down the list.
    const std::size_t hidden_before = older_messages.size();
    const std::size_t index = vantorel_core::reveal_message(*this, hits[current]);
    if (const std::size_t loaded = hidden_before - older_messages.size(); loaded > 0) {
        conversation::ExpandedTexts moved;
        for (const auto& [message, segment] : expanded_texts) moved.insert({message + loaded, segment});
        expanded_texts = std::move(moved);
    }
    // A long answer that holds the query only in the part its tail leaves out is shown whole.
    if (index < messages.size() && messages[index].role == vantorel_core::ChatRole::Assistant) {
        const std::string& text = messages[index].text;
        if (const auto cut = conversation::shown_cut(text)) {
            const std::string needle = vantorel_core::to_lower(vantorel_core::trim(search_query));
            if (vantorel_core::to_lower(std::string_view(text).substr(cut->keep_from)).find(needle) ==
                std::string::npos)
                handlers::expand_text(*this, active_pane, index, conversation::kWholeMessageSegment);
        }
    }
    // The active pane's timeline is the window's timeline list; its rows are the visible messages.
    timeline_list_state.scroll_to_reveal_item(index);
    // Numbers beyond any caret's: the sideways boxes keep the last request they carried out.
    static std::uint64_t next_request = std::uint64_t{1} << 62;
    search_reveal = SearchReveal{index, ++next_request};
}

}  // namespace vantorel::shell
