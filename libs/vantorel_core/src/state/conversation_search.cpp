// The conversation search bar and the paging of hidden older messages back into the conversation.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <string>

#include "vantorel_core/state/selection_wrap.hpp"
#include "vantorel_core/state/app_state.hpp"
#include "vantorel_core/state/conversation_search.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel_core {

namespace {

// What the search last found in one message, known by where its text lies, its size and its first and last
// bytes: a conversation searched again reads only the messages that changed since (the one an answer streams
// into, those of another conversation). Kept per thread, as every window searches on its own UI thread.
struct SeenText {
    std::uintptr_t data = 0;
    std::size_t size = 0;
    std::uint64_t edges = 0;
    bool operator==(const SeenText&) const = default;
};
struct SeenTextHash {
    std::size_t operator()(const SeenText& seen) const {
        return std::hash<std::uint64_t>()(seen.data ^ (seen.size * 0x9E3779B97F4A7C15ull) ^ seen.edges);
    }
};
struct SearchMemo {
    std::string needle;
    std::unordered_map<SeenText, bool, SeenTextHash> hits;
};

SeenText seen_text(const std::string& text) {
    std::uint64_t edges = 0;
    const std::size_t take = std::min<std::size_t>(4, text.size());
    for (std::size_t i = 0; i < take; ++i) {
        edges = edges << 8 | static_cast<unsigned char>(text[i]);
        edges = edges << 8 | static_cast<unsigned char>(text[text.size() - 1 - i]);
    }
    return {reinterpret_cast<std::uintptr_t>(text.data()), text.size(), edges};
}

}  // namespace

std::vector<std::size_t> AppState::search_matches() const {
    std::vector<std::size_t> hits;
    // The terminal's search runs over the terminal's own screen, elsewhere.
    if (search_in_terminal)
        return hits;
    std::string needle = to_lower(trim(search_query));
    if (needle.empty())
        return hits;
    thread_local SearchMemo memo;
    const std::size_t total = older_messages.size() + messages.size();
    // A new query, or more remembered than a few conversations hold, starts the memo afresh.
    if (needle != memo.needle || memo.hits.size() > 4 * total + 1024) {
        memo.needle = needle;
        memo.hits.clear();
    }
    // Numbered over the whole conversation: the hidden older messages first, then the visible ones.
    for (std::size_t position = 0; position < total; ++position) {
        const std::string& text = position < older_messages.size()
                                      ? older_messages[position].text
                                      : messages[position - older_messages.size()].text;
        const auto [entry, fresh] = memo.hits.try_emplace(seen_text(text), false);
        if (fresh)
            entry->second = to_lower(text).find(needle) != std::string::npos;
        if (entry->second)
            hits.push_back(position);
    }
    return hits;
}

std::optional<std::size_t> visible_message_index(const AppState& state, std::size_t position) {
    if (position < state.older_messages.size())
        return std::nullopt;
    return position - state.older_messages.size();
}

std::size_t reveal_message(AppState& state, std::size_t position) {
    while (position < state.older_messages.size() && state.load_older_messages() > 0) {
    }
    const std::size_t visible = position - std::min(position, state.older_messages.size());
    return state.messages.empty() ? 0 : std::min(visible, state.messages.size() - 1);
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
