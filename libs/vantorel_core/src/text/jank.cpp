/*
 * Keeps the latest kLimit frame times in a ring and reads a 95th percentile from them. The
 * percentile sorts a copy, so the ring stays in arrival order.
 */
#include "vantorel_core/text/jank.hpp"

#include <algorithm>
#include <cmath>

namespace vantorel_core {

JankWindow::JankWindow() : ring_(kLimit, 0.0) {}

void JankWindow::record(double frame_ms) {
    // NaN is refused as well: one such sample would break the ordering the percentile sorts by.
    if (frame_ms == 0.0 || std::isinf(frame_ms) || std::isnan(frame_ms))
        return;
    if (count_ == kLimit) {
        // Once full, first_ marks the oldest sample, so it is overwritten and the next oldest
        // becomes the front.
        ring_[first_] = frame_ms;
        first_ = (first_ + 1) % kLimit;
        return;
    }
    ring_[(first_ + count_) % kLimit] = frame_ms;
    ++count_;
}

std::vector<double> JankWindow::samples() const {
    std::vector<double> ordered;
    ordered.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i)
        ordered.push_back(ring_[(first_ + i) % kLimit]);
    return ordered;
}

double jank_percentile(const JankWindow& window) {
    std::vector<double> sorted = window.samples();
    if (sorted.empty())
        return 0.0;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    // Nearest rank, counted from one: 10 samples give ceil(9.5) = 10, so index 9.
    const auto k = static_cast<std::size_t>(std::ceil(static_cast<double>(n) * 0.95));
    const std::size_t i = std::min(k == 0 ? 0 : k - 1, n - 1);
    return sorted[i];
}

}  // namespace vantorel_core
