#pragma once
// Cutting long tool results before they go back to the model: past 30000 bytes, the first 20000 and
// the last 8000 bytes with a marker naming the omitted count, never splitting a character.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace agent {

inline constexpr std::size_t kCutThreshold = 30000;
inline constexpr std::size_t kCutHeadBytes = 20000;
inline constexpr std::size_t kCutTailBytes = 8000;

std::string cut_head_tail(std::string_view text);

// A text of which only the two ends are kept: `head` is its start, `tail` its end, `total` the full
// length. When head and tail add up to the total, they are the whole text.
struct EndsOfText {
    std::string head;
    std::string tail;
    std::size_t total = 0;

    static EndsOfText whole(std::string text);
    bool is_whole() const { return head.size() + tail.size() == total; }
};

// cut_head_tail of the pieces joined, from their ends alone. Every piece that is not whole must keep
// more than the cut shows of it at each end (kCutThreshold bytes each is enough).
std::string cut_head_tail(const std::vector<EndsOfText>& pieces);

}  // namespace agent
