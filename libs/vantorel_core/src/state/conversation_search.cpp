// The conversation search bar and the paging of hidden older messages back into the conversation.

#include <algorithm>
#include <iterator>
#include <string>

#include "vantorel_core/state/selection_wrap.hpp"
#include "vantorel_core/state/app_state.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel_core {

std::vector<std::size_t> AppState::search_matches() const {
    std::vector<std::size_t> hits;
    // The terminal's search runs over the terminal's own screen, elsewhere.
    if (search_in_terminal)
        return hits;
    std::string needle = to_lower(trim(search_query));
    if (needle.empty())
        return hits;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (to_lower(messages[i].text).find(needle) != std::string::npos)
            hits.push_back(i);
    }
    return hits;
}

void AppState::move_search_selection(std::int32_t delta) {
    std::size_t count = search_matches().size();
    search_selection = count == 0 ? 0 : wrapped_selection(search_selection, delta, count);
}

std::size_t AppState::load_older_messages() {
    std::size_t count = std::min(kOlderMessagesPage, older_messages.size());
    if (count == 0)
        return 0;
    auto first_moved = older_messages.end() - static_cast<std::ptrdiff_t>(count);
    messages.insert(messages.begin(), std::make_move_iterator(first_moved),
                    std::make_move_iterator(older_messages.end()));
    older_messages.erase(first_moved, older_messages.end());
    return count;
}

}  // namespace vantorel_core
