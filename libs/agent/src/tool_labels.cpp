/*
 * Shortens text over 30000 bytes to its beginning and end, cut at character boundaries, around a
 * marker giving the number of bytes left out.
 */
#include "agent/tool_labels.hpp"

#include <fmt/format.h>

#include "vantorel_core/text.hpp"

namespace agent {

std::string cut_head_tail(std::string_view text) {
    constexpr std::size_t whole_limit = 30000;
    constexpr std::size_t head_bytes = 20000;
    constexpr std::size_t tail_bytes = 8000;
    if (text.size() <= whole_limit) return std::string(text);
    const std::size_t head_end = vantorel_core::floor_char_boundary(text, head_bytes);
    // Cannot fall before head_end: 30001 ASCII bytes give 20000 and 22001, so 2001 are omitted.
    const std::size_t tail_start = vantorel_core::ceil_char_boundary(text, text.size() - tail_bytes);
    return fmt::format("{}\n\n…[중간 {} bytes 생략 — 출력이 커서 head/tail 만 표시. 더 좁은 명령/패턴으로 다시 시도하세요]…\n\n{}",
                       text.substr(0, head_end), tail_start - head_end, text.substr(tail_start));
}

}  // namespace agent
