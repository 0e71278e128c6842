#pragma once
// Follow-up suggestion blocks at the end of an assistant reply.
//
// The model may end a reply with "⟦suggest⟧first | second⟦/suggest⟧". The conversation view shows only the
// text before the block, the composer offers the first suggestion as a chip, and the history sent on or
// compacted leaves the block out.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel_core {

// A suggestion is cut to this many characters.
inline constexpr std::size_t kMaxSuggestionChars = 80;

struct SuggestionSplit {
    std::string text;                      // the reply before its last block, unchanged
    std::vector<std::string> suggestions;  // at most one entry, white space collapsed
};

// Splits the last suggestion block off a reply. A reply without a block comes back unchanged with no
// suggestion; a block without its closer runs to the end of the reply.
SuggestionSplit extract_suggestions(std::string_view reply);

}  // namespace vantorel_core
