#include "tools/required_literal.hpp"

#include <gtest/gtest.h>

namespace agent {
namespace {

struct LiteralCase {
    const char* pattern;
    bool ignore_case;
    const char* text;
    bool whole_pattern;
};

// The literal is the longest run every match holds, wherever it stands in the pattern.
TEST(RequiredLiteral, LongestRunEveryMatchHolds) {
    const LiteralCase cases[] = {
        {"spin_lock_irqsave", false, "spin_lock_irqsave", true},
        {"kmalloc[(]", false, "kmalloc(", true},
        {"kmalloc\\(", false, "kmalloc(", true},
        {"[a-z]+_unlock[(]", false, "_unlock(", false},
        {"\\w+_init\\(void\\)", false, "_init(void)", false},
        {"^static int [a-z_]+_probe\\(", false, "static int ", false},
        {"x+ab", false, "xab", false},
        {"(ab)+cd", false, "abcd", false},
        {"a{2}bc", false, "abc", false},
        {"a{0}bc", false, "bc", false},
        {"ab?cd", false, "cd", false},
        {"(?:foo|bar)baz", false, "baz", false},
        {"foo(?P<tail>bar)", false, "foobar", true},
        {"\\Qa.b(\\E+", false, "a.b(", false},
        {"a\\.b", false, "a.b", true},
        {"\\x41\\x{42}", false, "AB", true},
        {"한글+", false, "한글", false},
        {"(?s)needle", false, "needle", true},
        {"\\bword\\b", false, "word", false},
        {"[(][)]", false, "()", true},
        {"[]]x", false, "]x", true},
        // Several characters, a range, a negation or a class escape in brackets hold no literal.
        {"ab[cd]ef", false, "ab", false},
        {"ab[c-d]ef", false, "ab", false},
        {"ab[^c]ef", false, "ab", false},
        {"ab[\\d]efg", false, "efg", false},
        {"ab\\pLefg", false, "efg", false},
        {"ab\\p{Greek}efg", false, "efg", false},
        {"ab[[:alpha:]]efg", false, "efg", false},
        // Letters compared without case hold none; other ASCII characters still do.
        {"Frob_x[(]", true, "_", false},
        {"(?i)frob(1)", false, "1", false},
        {"(?i)frob[(]12", false, "(12", false},
        {"(?i:frob)_nicate", false, "_nicate", false},
        {"frob(?i)_nicate", false, "frob_", false},
        {"(?i)ab(?-i)cd", false, "cd", false},
        {"(a(?i)b)cd", false, "cd", false},  // the case rule ends with its group
        // Nothing to rely on.
        {"a|b", false, "", false},
        {"foo|foobar", false, "", false},
        {"[a-z]+", false, "", false},
        {"", false, "", false},
        {"^$", false, "", false},
        {"a*", false, "", false},
        {".", false, "", false},
        {"x{,3}", false, "x{,3}", true},  // no repeat: the brace is literal
    };
    for (const LiteralCase& c : cases) {
        const RequiredLiteral literal = required_literal(c.pattern, c.ignore_case);
        EXPECT_EQ(literal.text, c.text) << c.pattern;
        EXPECT_EQ(literal.whole_pattern, c.whole_pattern) << c.pattern;
    }
}

// A literal with a line break or a carriage return never makes the pattern a plain literal: lines
// are matched without their "\n" and a last "\r".
TEST(RequiredLiteral, LineBreaksAreNeverTheWholePattern) {
    for (const char* pattern : {"a\\nb", "ab\\r", "\\Qab\r\\E"}) {
        const RequiredLiteral literal = required_literal(pattern, false);
        EXPECT_FALSE(literal.whole_pattern) << pattern;
        EXPECT_FALSE(literal.text.empty()) << pattern;
    }
}

}  // namespace
}  // namespace agent
