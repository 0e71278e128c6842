// The matcher's fast paths (ASCII blocks, the last partial block, the switch to the full walk)
// checked against a plain character-by-character reading of the rules on random texts.
#include "fuzzy/matcher.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace fuzzy {
namespace {

// The alphabet of the random texts, with each character's lower-case mapping and case.
struct Letter {
    std::u32string self;
    // Two characters for U+0130, one for the other letters; that difference is what exercises the
    // matcher's handling of changed lengths.
    std::u32string lower;
    bool is_lower;
    bool is_upper;
};

const std::vector<Letter>& alphabet() {
    // The order matters: the random test draws its ASCII-only texts from the first nine entries,
    // so a new letter belongs after them unless that count changes too.
    static const std::vector<Letter> letters = {
        {U"a", U"a", true, false},   {U"b", U"b", true, false},     {U"A", U"a", false, true},
        {U"B", U"b", false, true},   {U"z", U"z", true, false},     {U"/", U"/", false, false},
        {U"_", U"_", false, false},  {U".", U".", false, false},    {U"1", U"1", false, false},
        {U"\u00e9", U"\u00e9", true, false}, {U"\u00c9", U"\u00e9", false, true},
        {U"\u0130", U"i\u0307", false, true}, {U"i", U"i", true, false},
    };
    return letters;
}

// Encodes up to three bytes, enough for characters up to U+FFFF; U+00E9 becomes C3 A9. A letter
// beyond that range would need a fourth-byte branch.
std::string utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0x800) out += static_cast<char>(0xC0 | (c >> 6)), out += static_cast<char>(0x80 | (c & 0x3F));
        else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Takes indexes into alphabet(), not text. The walk is greedy: each query character takes the
// first equal character after the previous match, with no search for a better-scoring place.
std::optional<FuzzyMatch> reference(const std::vector<int>& query, const std::vector<int>& candidate) {
    const auto& abc = alphabet();
    std::u32string q, lower;
    std::vector<int> original;  // the candidate letter behind each lower-cased character
    for (int i : query) q += abc[i].lower;
    for (int i : candidate) {
        lower += abc[i].lower;
        if (abc[i].lower.size() == 1) original.push_back(i);
    }
    if (q.empty()) return FuzzyMatch{};
    // False as soon as the candidate holds U+0130. Only when it is true do indexes into lower and
    // candidate line up, which the camel-hump test below relies on.
    const bool same_length = original.size() == candidate.size() && lower.size() == candidate.size();
    FuzzyMatch m;
    std::size_t start = 0, prev = 0;
    for (std::size_t k = 0; k < q.size(); ++k) {
        std::size_t j = start;
        while (j < lower.size() && lower[j] != q[k]) ++j;
        if (j == lower.size()) return std::nullopt;
        int bonus = 8;
        const std::u32string separators = U" -./:\\_";
        if (j == 0) bonus = 28;
        else if (separators.find(lower[j - 1]) != std::u32string::npos) bonus = 24;
        else if (same_length && abc[candidate[j - 1]].is_lower && abc[candidate[j]].is_upper) bonus = 22;
        // For "mr" in "src/main.rs", m at 4 follows a slash and gives 24 - 12 = 12; r at 9 follows
        // a dot and skips 4 characters, giving 24 - 4 = 20, in all 32. The start penalty stops at
        // 15 and the gap penalty at 10.
        int add = k == 0 ? bonus + std::max(-3 * static_cast<int>(j), -15)
                  : j == prev + 1 ? bonus + 18
                                  : bonus - std::min(static_cast<int>(j - prev - 1), 10);
        m.score += add;
        m.positions.push_back(j);
        prev = j;
        start = j + 1;
    }
    return m;
}

TEST(FuzzyReference, RandomTextsAgreeWithThePlainReading) {
    // The fixed seed gives the same texts on every run, so a failing round can be repeated.
    std::mt19937 random(12345);
    const int letters = static_cast<int>(alphabet().size());
    for (int round = 0; round < 40000; ++round) {
        // Mostly ASCII, sometimes with a non-ASCII letter, lengths around the 16-byte blocks.
        const bool ascii_only = random() % 3 != 0;
        auto pick = [&] { return static_cast<int>(random() % (ascii_only ? 9 : letters)); };
        // Candidates have 0 to 71 letters and queries 1 to 4, so the empty query is not drawn
        // here.
        std::vector<int> candidate(random() % 72), query(1 + random() % 4);
        for (int& c : candidate) c = pick();
        for (int& c : query) c = pick();
        std::u32string c32, q32;
        for (int i : candidate) c32 += alphabet()[i].self;
        for (int i : query) q32 += alphabet()[i].self;
        const std::string c8 = utf8(c32), q8 = utf8(q32);
        SCOPED_TRACE(q8 + " / " + c8);
        auto expected = reference(query, candidate);
        auto got = fuzzy_match(q8, c8);
        ASSERT_EQ(got.has_value(), expected.has_value());
        if (!got) continue;
        ASSERT_EQ(got->positions, expected->positions);
        ASSERT_EQ(got->score, expected->score);
        // The score-only result is an optional, so an empty one also fails this comparison.
        ASSERT_EQ(fuzzy_score(q8, c8), expected->score);
    }
}

}  // namespace
}  // namespace fuzzy
