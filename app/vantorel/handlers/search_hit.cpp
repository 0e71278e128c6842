// Bringing the current conversation-search hit into view.

#include <algorithm>

#include "state/root_view.hpp"

namespace vantorel::shell {

void RootView::show_search_hit() {
    const std::vector<std::size_t> hits = search_matches();
    if (hits.empty()) return;
    // The hit index may point past the hits after the query narrowed them: the last one is shown.
    const std::size_t current = std::min(search_selection, hits.size() - 1);
    // The active pane's timeline is the window's timeline list; its rows are the visible messages.
    timeline_list_state.scroll_to_reveal_item(hits[current]);
}

}  // namespace vantorel::shell
