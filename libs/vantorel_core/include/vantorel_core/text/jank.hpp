#pragma once
// Frame-time statistics of one main window: the most recent frame times and their 95th percentile, which
// the window's slow-frame report prints beside the slow frame's own time.

#include <cstddef>
#include <vector>

namespace vantorel_core {

class JankWindow {
  public:
    static constexpr std::size_t kLimit = 120;

    // Reserves room for `kLimit` samples, so that recording never allocates.
    JankWindow();

    // Adds one frame time in milliseconds, dropping the oldest sample when the window is full. Zero and
    // infinite times are not recorded: they come from a clock that gave no difference or no value; neither
    // is NaN, which has no place in a sorted list.
    void record(double frame_ms);

    // The samples, oldest first.
    std::vector<double> samples() const;
    std::size_t size() const { return count_; }

  private:
    std::vector<double> ring_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

// The 95th percentile of the window's samples in milliseconds (the element at ceil(0.95 n) - 1 of the
// sorted samples), 0 when there are none.
double jank_percentile(const JankWindow& window);

}  // namespace vantorel_core
