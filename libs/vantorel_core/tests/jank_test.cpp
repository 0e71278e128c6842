/*
 * Checks that a window keeps its latest 120 usable samples, oldest first, and that the percentile
 * is one of those samples, picked by rank. Each test fills its own windows through record, so no
 * state is shared. Exact comparison works because nothing is averaged or interpolated.
 */
#include "vantorel_core/text/jank.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>

namespace vantorel_core {
namespace {

TEST(Jank, EmptyWindowHasPercentileZero) {
    EXPECT_EQ(jank_percentile(JankWindow{}), 0.0);
}

TEST(Jank, FullWindowDropsItsOldestSample) {
    JankWindow window;
    window.record(1.0);
    // With the 1.0 before them, these fill all 120 places, so the next record must evict.
    for (int i = 0; i < 119; ++i)
        window.record(10.0);
    window.record(500.0);
    EXPECT_EQ(window.size(), 120u);
    const std::vector<double> samples = window.samples();
    EXPECT_EQ(samples.front(), 10.0);  // the first sample, 1 ms, is gone
    EXPECT_EQ(samples.back(), 500.0);
    // Sorted index ceil(0.95 * 120) - 1 = 113 still holds a 10; the lone 500 sits at 119.
    EXPECT_EQ(jank_percentile(window), 10.0);
}

TEST(Jank, SamplesStayOldestFirstAcrossManyWraps) {
    JankWindow window;
    for (int i = 1; i <= 1000; ++i)
        window.record(i);
    const std::vector<double> samples = window.samples();
    ASSERT_EQ(samples.size(), 120u);
    // After 1000 records the oldest survivor is 1000 - 120 + 1 = 881.
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(samples[i], 881.0 + static_cast<double>(i));
}

TEST(Jank, ZeroInfiniteAndNanTimesAreNotRecorded) {
    JankWindow window;
    window.record(0.0);
    window.record(-0.0);
    window.record(std::numeric_limits<double>::infinity());
    window.record(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(window.size(), 0u);
    window.record(0.25);
    EXPECT_EQ(window.size(), 1u);
}

// The percentile is the element ceil(0.95 n) - 1 of the sorted samples, whatever order they came in.
TEST(Jank, PercentileRule) {
    struct Case {
        int count;  // samples 1, 2, ..., count, shuffled
        double expected;
    };
    // 20 and 21 straddle a rounding step: ceil(19) = 19, but ceil(19.95) = 20.
    const Case cases[] = {{1, 1}, {2, 2}, {19, 19}, {20, 19}, {21, 20}, {100, 95}, {120, 114}};
    std::mt19937 shuffle_seed(7);
    for (const Case& c : cases) {
        std::vector<double> values(static_cast<std::size_t>(c.count));
        std::iota(values.begin(), values.end(), 1.0);
        std::shuffle(values.begin(), values.end(), shuffle_seed);
        JankWindow window;
        for (const double v : values)
            window.record(v);
        EXPECT_EQ(jank_percentile(window), c.expected) << c.count << " samples";
    }
    JankWindow single;
    single.record(7.5);
    EXPECT_EQ(jank_percentile(single), 7.5);
}

TEST(Jank, PercentileLeavesTheWindowUnchanged) {
    JankWindow window;
    // Unsorted on purpose: sorting the window in place would return 1, 2, 3.
    for (const double v : {3.0, 1.0, 2.0})
        window.record(v);
    jank_percentile(window);
    EXPECT_EQ(window.samples(), (std::vector<double>{3.0, 1.0, 2.0}));
}

}  // namespace
}  // namespace vantorel_core
