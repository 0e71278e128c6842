#include "tools/required_literal.hpp"

#include <gtest/gtest.h>

#include <string>

namespace agent {
namespace {

struct LiteralCase {
    const char* pattern;
    bool ignore_case;
    const char* text;  // the letters compared without case in capitals
    bool whole_pattern;
};

// The literal's text with its letters compared without case in capitals; a case bit on anything
// else than a small letter shows as "?".
// A set of texts one of which every match holds shows as its texts between "{" and "}", joined by ",".
std::string shown_text(std::string text, const std::string& case_bits) {
    if (case_bits.empty()) return text;
    if (case_bits.size() != text.size()) return "case bits of another length";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (case_bits[i] == '\0') continue;
        text[i] = case_bits[i] == '\x20' && text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 32) : '?';
    }
    return text;
}

std::string shown(const RequiredLiteral& literal) {
    if (literal.any_of.empty()) return shown_text(literal.text, literal.case_bits);
    if (!literal.text.empty()) return "a text and a set";
    std::string set = "{";
    for (const RequiredLiteral::Text& text : literal.any_of)
        set += (set.size() > 1 ? "," : "") + shown_text(text.text, text.case_bits);
    return set + "}";
}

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
        {"(?:foo|bar)baz", false, "{foobaz,barbaz}", true},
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
        // Letters compared without case are compared with their case bit; "k", "s" and letters beyond
        // ASCII fold to more than their two ASCII forms and hold none.
        {"Frob_x[(]", true, "FROB_X(", true},
        {"(?i)frob(1)", false, "FROB1", true},
        {"(?i)frob[(]12", false, "FROB(12", true},
        {"(?i:frob)_nicate", false, "FROB_nicate", true},
        {"frob(?i)_nicate", false, "frob_NICATE", true},
        {"(?i)ab(?-i)cd", false, "ABcd", true},
        {"(a(?i)b)cd", false, "aBcd", true},  // the case rule ends with its group
        {"spinlock_t", true, "PINLOC", false},
        {"Spin_Lock_IrqSave", true, "PIN_LOC", false},
        {"MUTEX_unlock[(]", true, "MUTEX_UNLOC", false},
        {"(?i)ks", false, "", false},
        {"(?i)\\x{4B}ab", false, "AB", false},
        {"(?i)éab", false, "AB", false},
        {"(?i)[a]b", false, "AB", true},
        {"(?i)[ab]cd", false, "CD", false},
        {"(?i)\\Qa.b\\E", false, "A.B", true},
        // Alternatives: what they all begin or end with, or the set one of whose texts each match holds,
        // whichever is clearly longer; literal alternatives alone are the whole pattern.
        {"TODO|FIXME|XXX", false, "{TODO,FIXME,XXX}", true},
        {"kmalloc|kzalloc|kcalloc|vmalloc", false, "{kmalloc,kzalloc,kcalloc,vmalloc}", true},
        {"(get|set)_value", false, "et_value", false},
        {"(?:get|set)_value\\(", false, "et_value(", false},
        {"(?:spin|mutex)_lock[(]", false, "{spin_lock(,mutex_lock(}", true},
        {"foo|foobar", false, "foo", false},
        {"pre_(one|two)_post", false, "{pre_one_post,pre_two_post}", true},
        {"(foo|bar)+baz", false, "baz", false},
        {"^(TODO|FIXME):", false, "{TODO:,FIXME:}", false},
        {"(?i)todo|fixme", false, "{TODO,FIXME}", true},
        {"todo|fixme", true, "{TODO,FIXME}", true},
        {"(?i)todo(?-i)_x|fixme_x", false, "{TODO_x,fixme_x}", false},
        {"\\w+(alpha|beta)\\d", false, "{alpha,beta}", false},
        {"a\\nb|c\\nd", false, "", false},
        {"abc\\r|def\\r", false, "{abc\r,def\r}", false},
        {"한글|漢字", false, "{한글,漢字}", true},
        {"한국|한글", false, "{한국,한글}", true},
        {"(?i)kill|skip", false, "{ILL,IP}", false},  // what each holds beside "k" and "s"
        // Nothing to rely on.
        {"a|b", false, "", false},
        {"foo|", false, "", false},
        {"foo|[a-z]+", false, "", false},
        {"[a-z]+", false, "", false},
        {"", false, "", false},
        {"^$", false, "", false},
        {"a*", false, "", false},
        {".", false, "", false},
        {"x{,3}", false, "x{,3}", true},  // no repeat: the brace is literal
    };
    for (const LiteralCase& c : cases) {
        const RequiredLiteral literal = required_literal(c.pattern, c.ignore_case);
        EXPECT_EQ(shown(literal), c.text) << c.pattern;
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
