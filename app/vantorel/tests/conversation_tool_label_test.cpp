/*
 * Checks that tool_card_label splits a list of tool names at commas, trims them, drops empty ones
 * and joins repeats into a count at the first place, so "a,,b," gives "a, b".
 */
#include "conversation/tool_label.hpp"

#include <gtest/gtest.h>

namespace vantorel::conversation {
namespace {

TEST(ToolCardLabel, Names) {
    struct Case {
        const char* name;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"read_file, read_file, bash, read_file", "read_file ×3, bash"},
        {"bash", "bash"},
        {"grep,glob , grep ,glob,glob", "grep ×2, glob ×3"},
        {"edit · a.rs, b.rs", "edit · a.rs, b.rs"},
        {" , ,\t, ", ""},
        {"", ""},
        {"a,,b,", "a, b"},
    };
    for (const Case& c : cases) EXPECT_EQ(tool_card_label(c.name), c.expected) << '"' << c.name << '"';
}

}  // namespace
}  // namespace vantorel::conversation
