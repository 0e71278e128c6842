#pragma once
// The highlight moves of the slash popup, the palette and the search bar: over `count` current matches,
// with wrap-around at both ends. A stored selection can lie beyond a list that has shrunk; it is clamped
// to the last row before it moves.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vantorel_core {

// `count` must not be 0.
inline std::size_t wrapped_selection(std::size_t selection, std::int32_t delta, std::size_t count) {
    auto rows = static_cast<std::int64_t>(count);
    auto from = static_cast<std::int64_t>(std::min(selection, count - 1));
    std::int64_t to = (from + delta) % rows;
    return static_cast<std::size_t>(to < 0 ? to + rows : to);
}

}  // namespace vantorel_core
