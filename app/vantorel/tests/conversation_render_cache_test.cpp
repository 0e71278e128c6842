#include "conversation/render_cache.hpp"

#include <gtest/gtest.h>

#include "conversation/content_hash.hpp"
#include "vantorel_core/text/siphash.hpp"

namespace vantorel::conversation {
namespace {

using Cache = RenderCache<int>;

std::shared_ptr<const int> value(int v) { return std::make_shared<const int>(v); }

bool holds(Cache& cache, std::uint64_t key) { return cache.get(key) != nullptr; }

TEST(RenderCache, HitSharesTheStoredValue) {
    Cache cache(8);
    const auto stored = value(1);
    cache.insert(7, stored);
    EXPECT_EQ(cache.get(7), stored);
    EXPECT_EQ(cache.get(8), nullptr);
}

TEST(RenderCache, InsertUnderAnExistingKeyReplacesIt) {
    Cache cache(8);
    cache.insert(1, value(1));
    const auto replacement = value(2);
    cache.insert(1, replacement);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.get(1), replacement);
}

TEST(RenderCache, SweepRemovesExactlyTheEntriesUnusedSinceTheLastSweep) {
    Cache cache(3);
    cache.insert(1, value(1));
    cache.insert(2, value(2));
    cache.insert(3, value(3));
    // At the threshold with every entry used: the sweep removes nothing and only clears the marks.
    cache.insert(4, value(4));
    EXPECT_EQ(cache.size(), 4u);
    // Still at the threshold, so the next insert sweeps again: 2 and 3 were not used since.
    ASSERT_TRUE(cache.get(1));
    const auto held = cache.get(1);
    cache.insert(5, value(5));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_FALSE(holds(cache, 2));
    EXPECT_FALSE(holds(cache, 3));
    EXPECT_TRUE(holds(cache, 1));
    EXPECT_TRUE(holds(cache, 4));
    EXPECT_TRUE(holds(cache, 5));
    // Below the threshold nothing is swept.
    Cache roomy(10);
    for (std::uint64_t k = 0; k < 9; ++k) roomy.insert(k, value(0));
    roomy.insert(100, value(0));
    EXPECT_EQ(roomy.size(), 10u);
    EXPECT_EQ(*held, 1);  // an element holding a value keeps it alive whatever the cache does
}

TEST(ContentHash, KeysAreSipHashOfTheFramedBytes) {
    EXPECT_EQ(text_hash("abc"), vantorel_core::siphash13(0, 0, "abc\xFF"));
    // Counts and separators keep cell boundaries apart.
    EXPECT_NE(table_hash({"ab"}, {}), table_hash({"a", "b"}, {}));
    EXPECT_NE(table_hash({"a"}, {{"b"}}), table_hash({"a", "b"}, {}));
    EXPECT_NE(list_hash({{"•", 0, "a"}}), list_hash({{"•", 1, "a"}}));
    EXPECT_NE(list_hash({{"1.", 0, "a"}}), list_hash({{"1", 0, ".a"}}));
    std::string table_bytes;
    const auto u64 = [&](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) table_bytes.push_back(static_cast<char>(v >> (8 * i)));
    };
    u64(1);
    table_bytes += "h\xFF";
    u64(1);
    u64(2);
    table_bytes += "x\xFFy\xFF";
    EXPECT_EQ(table_hash({"h"}, {{"x", "y"}}), vantorel_core::siphash13(0, 0, table_bytes));
}

}  // namespace
}  // namespace vantorel::conversation
