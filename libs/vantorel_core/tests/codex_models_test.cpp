/*
 * Checks which entries of a Codex model list are handed out and with what priority. all_listed
 * parses a JSON text and drains a ListedModels walk over it, and the table compares the result
 * with the expected pairs. Entries come in the order of the input, not sorted by priority.
 */
#include "vantorel_core/cli/codex_models.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>
#include <vector>

namespace vantorel_core {
namespace {

// Stands for a priority that is missing or is no integer within the signed 64-bit range, so such
// entries sort last.
constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();

std::vector<ListedModel> all_listed(const std::string& models_text) {
    const auto models = vantorel_core::Json::parse(models_text);
    ListedModels walk(models);
    std::vector<ListedModel> listed;
    while (auto next = walk.next_listed_model())
        listed.push_back(*next);
    EXPECT_EQ(walk.next_listed_model(), std::nullopt);  // the end stays the end
    return listed;
}

TEST(ListedModelsTest, SelectsEntriesAndTheirPriorities) {
    struct Case {
        std::string models;
        std::vector<ListedModel> expected;
    };
    // Visibility must be exactly the string "list". An empty slug is accepted, a missing or
    // numeric one is not. 2.0 and 1e2 are floating-point values in JSON terms and give kLast, as
    // does 9223372036854775808, one above the maximum. Elements that are no objects are skipped
    // without ending the walk.
    const std::vector<Case> cases = {
        {R"([])", {}},
        {R"({"slug": "a", "visibility": "list"})", {}},  // not an array
        {R"([{"slug": "a", "visibility": "list", "priority": 3}])", {{3, "a"}}},
        {R"([{"slug": "a", "visibility": "List"}, {"slug": "b", "visibility": "hidden"},
             {"slug": "c"}, {"slug": "d", "visibility": ["list"]}])",
         {}},
        {R"([{"visibility": "list"}, {"slug": 7, "visibility": "list"}, {"slug": "", "visibility": "list"}])",
         {{kLast, ""}}},
        {R"([{"slug": "neg", "visibility": "list", "priority": -5},
             {"slug": "frac", "visibility": "list", "priority": 2.0},
             {"slug": "exp", "visibility": "list", "priority": 1e2},
             {"slug": "text", "visibility": "list", "priority": "1"},
             {"slug": "none", "visibility": "list"},
             {"slug": "max", "visibility": "list", "priority": 9223372036854775807},
             {"slug": "over", "visibility": "list", "priority": 9223372036854775808},
             {"slug": "min", "visibility": "list", "priority": -9223372036854775808}])",
         {{-5, "neg"},
          {kLast, "frac"},
          {kLast, "exp"},
          {kLast, "text"},
          {kLast, "none"},
          {kLast, "max"},
          {kLast, "over"},
          {std::numeric_limits<std::int64_t>::min(), "min"}}},
        {R"(["gpt", 5, null, {"slug": "later", "visibility": "list", "priority": 1, "extra": {"x": 1}}])",
         {{1, "later"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(all_listed(c.models), c.expected) << c.models;
}

}  // namespace
}  // namespace vantorel_core
