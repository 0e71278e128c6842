/*
 * Shortens long text to its start and end with a note between them that tells how many bytes were
 * left out. One overload cuts a single string; the other joins pieces of which only the ends may
 * be known, and gathers just enough from the front and back. Both move their cuts to character
 * boundaries and finish in `cut_form`.
 */
#include "agent/tools/result_cut.hpp"

#include <fmt/core.h>

#include "base/utf8.hpp"

namespace agent {

namespace {

std::string cut_form(std::string_view head, std::size_t omitted, std::string_view tail) {
    return fmt::format("{}\n\n…[중간 {} bytes 생략 — 출력이 커서 head/tail 만 표시. 더 좁은 명령/패턴으로 다시 시도하세요]…\n\n{}",
                       head, omitted, tail);
}

}  // namespace

std::string cut_head_tail(std::string_view text) {
    if (text.size() <= kCutThreshold) return std::string(text);
    const std::size_t head_end = vantorel_core::floor_char_boundary(text, kCutHeadBytes);
    const std::size_t tail_start = vantorel_core::ceil_char_boundary(text, text.size() - kCutTailBytes);
    return cut_form(text.substr(0, head_end), tail_start - head_end, text.substr(tail_start));
}

EndsOfText EndsOfText::whole(std::string text) {
    EndsOfText ends;
    // Taken before the move below, which leaves `text` without a dependable size.
    ends.total = text.size();
    ends.head = std::move(text);
    return ends;
}

std::string cut_head_tail(const std::vector<EndsOfText>& pieces) {
    std::size_t total = 0;
    for (const EndsOfText& piece : pieces) total += piece.total;
    if (total <= kCutThreshold) {
        std::string joined;
        for (const EndsOfText& piece : pieces) joined += piece.head + piece.tail;
        return joined;
    }
    // The start of the joined text, as far as the first piece known only by its ends.
    std::string prefix;
    for (const EndsOfText& piece : pieces) {
        prefix += piece.head;
        // Nothing may follow the head of a piece with a gap after it. The 4 extra bytes, the
        // longest UTF-8 sequence, let the boundary search see past the cut.
        if (!piece.is_whole() || prefix.size() > kCutHeadBytes + 4) break;
        prefix += piece.tail;
    }
    // Its end, back to the last such piece.
    std::string suffix;
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        suffix.insert(0, piece->tail);
        if (!piece->is_whole() || suffix.size() > kCutTailBytes + 4) break;
        suffix.insert(0, piece->head);
    }
    const std::size_t head_end = vantorel_core::floor_char_boundary(prefix, kCutHeadBytes);
    const std::size_t suffix_offset = total - suffix.size();  // where the suffix starts in the joined text
    // With a total of 10000, a suffix of 1000 and a tail limit of 600, the search starts at 10000
    // - 600 - 9000 = 400 within the suffix.
    const std::size_t tail_at = vantorel_core::ceil_char_boundary(suffix, total - kCutTailBytes - suffix_offset);
    return cut_form(std::string_view(prefix).substr(0, head_end), suffix_offset + tail_at - head_end,
                    std::string_view(suffix).substr(tail_at));
}

}  // namespace agent
