/*
 * Fills up to limit_ rows, then overwrites in a circle, with oldest_ marking the next row to
 * reuse.
 */
#include "scrollback_ring.hpp"

namespace terminal::detail {

StoredRow& ScrollbackRing::push() {
    if (rows_.size() < limit_)
        return rows_.emplace_back();
    StoredRow& reused = rows_[oldest_];
    oldest_ = (oldest_ + 1) % rows_.size();
    reused.clear();
    return reused;
}

void ScrollbackRing::clear() {
    rows_.clear();
    oldest_ = 0;
}

}  // namespace terminal::detail
