/*
 * Pins the matcher's exact results on fixed texts: tables of query and candidate pairs with the
 * expected positions and score, pairs that must not match, invalid bytes, and a query of 160
 * characters. The first two tables put each pair through both fuzzy_match and fuzzy_score, so the
 * score-only path cannot drift from the full one. The long case does the same with a prepared
 * FuzzyQuery and a copy of it.
 */
#include "fuzzy/matcher.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fuzzy {
namespace {

struct ScoreCase {
    std::string query;
    std::string candidate;
    // Indexes into the lower-cased candidate, so U+0130 before a match moves it by two.
    std::vector<std::size_t> positions;
    std::int32_t score;
};

TEST(FuzzyMatch, ScoreTable) {
    // For "fb" in "foo_bar", f at the start gives 28 and b after a separator 24 less 3 skipped
    // characters, so 28 + 21 = 49.
    const ScoreCase cases[] = {
        {"", "x", {}, 0},
        {"", "", {}, 0},
        {"fb", "foo_bar", {0, 4}, 49},
        {"FB", "FooBar", {0, 3}, 48},
        {"ob", "FooBar", {1, 3}, 26},
        {"ab", "xab", {1, 2}, 31},
        {"abc", "abc", {0, 1, 2}, 80},
        {"ABC", "abc", {0, 1, 2}, 80},
        {"z", "abcdefghijz", {10}, -7},
        {"b", "Foo Bar", {4}, 12},
        {"mr", "src/main.rs", {4, 9}, 32},
        {"ab", "a_xab", {0, 4}, 33},
        {"xB", "axB", {1, 2}, 45},
        {"xB", "\xC4\xB0xB", {2, 3}, 28},
        // The U+0130 after the match still switches camel humps off for the whole candidate.
        {"xB", "axB\xC4\xB0", {1, 2}, 31},
        // Positions count characters, not bytes.
        {"b", "\xC3\xA9-b", {2}, 18},
        // A query character that lower-cases to two characters needs both in the candidate.
        {"\xC4\xB0", "i\xCC\x87", {0, 1}, 28 + 8 + 18},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", {0, 1, 2}, 80},
        // Camel humps outside ASCII read the Lowercase and Uppercase properties.
        {"\xCE\xB2", "\xCE\xB1\xCE\x92", {1}, 22 - 3},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.query + " / " + c.candidate);
        auto match = fuzzy_match(c.query, c.candidate);
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->positions, c.positions);
        EXPECT_EQ(match->score, c.score);
        auto score = fuzzy_score(c.query, c.candidate);
        ASSERT_TRUE(score.has_value());
        EXPECT_EQ(*score, c.score);
    }
}

TEST(FuzzyMatch, NoMatchTable) {
    // A candidate character serves one query character at most, order counts, and accents are not
    // folded away.
    const std::pair<std::string, std::string> cases[] = {
        {"a", ""}, {"ba", "ab"}, {"aa", "a"}, {"\xC4\xB0", "i"}, {"e", "\xC3\xA9"}, {"xyz", "src/main.rs"},
    };
    for (const auto& [query, candidate] : cases) {
        SCOPED_TRACE(query + " / " + candidate);
        EXPECT_FALSE(fuzzy_match(query, candidate).has_value());
        EXPECT_FALSE(fuzzy_score(query, candidate).has_value());
    }
}

TEST(FuzzyMatch, InvalidBytesCountAsOneCharacterEach) {
    auto match = fuzzy_match("b", std::string("\xFF\xFE" "b"));
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->positions, (std::vector<std::size_t>{2}));
}

TEST(FuzzyQuery, LongQueryMatchesLikeShortOne) {
    std::string candidate;
    for (int i = 0; i < 100; ++i) candidate += "ab/";
    std::string query;
    for (int i = 0; i < 80; ++i) query += "ab";
    FuzzyQuery prepared(query);
    auto match = prepared.match(candidate);
    ASSERT_TRUE(match.has_value());
    ASSERT_EQ(match->positions.size(), 160u);
    EXPECT_EQ(match->positions[0], 0u);
    // Each "ab/" holds one pair, so the 80th b is at 79 * 3 + 1 = 238.
    EXPECT_EQ(match->positions[159], 79u * 3 + 1);
    EXPECT_EQ(prepared.score(candidate), match->score);
    FuzzyQuery copy = prepared;
    EXPECT_EQ(copy.score(candidate), match->score);
    // The first 100 characters hold 33 whole groups and one more a, 67 letters for a query of 160.
    EXPECT_FALSE(prepared.match(candidate.substr(0, 100)).has_value());
}

}  // namespace
}  // namespace fuzzy
