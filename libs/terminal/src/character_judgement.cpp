#include "character_judgement.hpp"

#include "libvterm_state.h"

namespace terminal::detail::judgement_blocks {

std::array<std::atomic<const Block*>, code_point_count / block_size> blocks{};

namespace {

std::uint8_t packed_judgement(std::uint32_t code_point) {
    const int width = vantorel_vterm_width(code_point);
    return static_cast<std::uint8_t>((width + 1) | (vantorel_vterm_is_combining(code_point) != 0 ? combining_bit : 0));
}

}  // namespace

// A block two threads fill at the same time is kept from the first; the other's is dropped. Kept for the
// program's life.
CharacterJudgement judge_first_time(std::uint32_t code_point) {
    if (code_point >= code_point_count)
        return unpack(packed_judgement(code_point));
    std::atomic<const Block*>& slot = blocks[code_point >> block_bits];
    const Block* kept = slot.load(std::memory_order_acquire);
    if (kept == nullptr) {
        auto* filled = new Block;
        const std::uint32_t first = code_point & ~(block_size - 1);
        for (std::uint32_t i = 0; i < block_size; ++i)
            (*filled)[i] = packed_judgement(first + i);
        if (slot.compare_exchange_strong(kept, filled, std::memory_order_acq_rel))
            kept = filled;
        else
            delete filled;
    }
    return unpack((*kept)[code_point & (block_size - 1)]);
}

}  // namespace terminal::detail::judgement_blocks
