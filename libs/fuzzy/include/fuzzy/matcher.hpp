#pragma once
// Fuzzy matching of a short typed query against a candidate text (a file path, a command label).
// Both sides are compared after Unicode lower-case mapping, greedily from left to right; positions
// count characters of the lower-cased candidate, never bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace fuzzy {

struct FuzzyMatch {
    // One index per character of the lower-cased query, strictly ascending.
    std::vector<std::size_t> positions;
    std::int32_t score = 0;
};

// A query lower-cased once, for scoring many candidates. Matching a candidate allocates nothing
// unless it matches and the positions are asked for.
class FuzzyQuery {
public:
    explicit FuzzyQuery(std::string_view query);

    // Whether the candidate matches and how well, without building positions.
    std::optional<std::int32_t> score(std::string_view candidate) const;
    std::optional<FuzzyMatch> match(std::string_view candidate) const;

    bool empty() const { return size_ == 0; }

private:
    static constexpr std::size_t inline_capacity = 32;

    const char32_t* chars() const { return size_ <= inline_capacity ? inline_chars_.data() : heap_chars_.data(); }

    std::array<char32_t, inline_capacity> inline_chars_{};
    std::vector<char32_t> heap_chars_;
    std::size_t size_ = 0;
};

// One-shot forms; equal to FuzzyQuery(query).match(candidate) and .score(candidate).
std::optional<FuzzyMatch> fuzzy_match(std::string_view query, std::string_view candidate);
std::optional<std::int32_t> fuzzy_score(std::string_view query, std::string_view candidate);

}  // namespace fuzzy
