#pragma once
// libvterm's judgement of a code point (libvterm_state.h: the cells it prints it over, whether it joins the
// cell before), kept once found. libvterm searches its tables for every character it prints; the screen
// model asks the same of most characters again, as each is written and as its row is stored, so it keeps
// the answers for a block of 256 code points at once, the first time a code point of the block is asked
// about. The blocks are shared by every screen model of the program and never change once kept.

#include <array>
#include <atomic>
#include <cstdint>

namespace terminal::detail {

struct CharacterJudgement {
    std::int8_t width;  // -1 (a control), 0, 1 or 2, as vantorel_vterm_width gives it
    bool combining;     // as vantorel_vterm_is_combining gives it
};

namespace judgement_blocks {
constexpr std::uint32_t block_bits = 8;
constexpr std::uint32_t block_size = 1u << block_bits;
constexpr std::uint32_t code_point_count = 0x110000;
// A code point's judgement in one byte: its width plus one in the low two bits, the combining flag above.
using Block = std::array<std::uint8_t, block_size>;
constexpr std::uint8_t combining_bit = 4;
inline CharacterJudgement unpack(std::uint8_t packed) {
    return {static_cast<std::int8_t>((packed & 3) - 1), (packed & combining_bit) != 0};
}
// Each filled in the first time one of its code points is asked about.
extern std::array<std::atomic<const Block*>, code_point_count / block_size> blocks;
// The judgement of a code point whose block is not filled yet, or that is no code point.
CharacterJudgement judge_first_time(std::uint32_t code_point);
}  // namespace judgement_blocks

// libvterm's judgement of `code_point`, any value.
inline CharacterJudgement judge_character(std::uint32_t code_point) {
    using namespace judgement_blocks;
    if (code_point < code_point_count) {
        if (const Block* block = blocks[code_point >> block_bits].load(std::memory_order_acquire))
            return unpack((*block)[code_point & (block_size - 1)]);
    }
    return judge_first_time(code_point);
}

}  // namespace terminal::detail
