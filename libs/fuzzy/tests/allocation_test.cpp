// Counts heap allocations of this test program, to show that matching allocates only for a result.
#include "fuzzy/matcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> allocations{0};
}

// GCC cannot see that these replacements pair malloc with free and warns under the sanitizers.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace fuzzy {
namespace {

TEST(FuzzyAllocation, NonMatchAndScoreOnlyAllocateNothing) {
    const std::string_view candidates[] = {"src/main.rs", "docs/\xC4\xB0ndex.md", "a", ""};
    FuzzyQuery prepared("zzq");
    std::size_t before = allocations.load();
    for (auto candidate : candidates) {
        EXPECT_FALSE(prepared.match(candidate).has_value());
        EXPECT_FALSE(fuzzy_match("zzq", candidate).has_value());
    }
    EXPECT_TRUE(fuzzy_score("mr", "src/main.rs").has_value());
    EXPECT_TRUE(prepared.score("zzq").has_value());
    EXPECT_EQ(allocations.load() - before, 0u);
}

}  // namespace
}  // namespace fuzzy
