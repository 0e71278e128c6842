#include "pattern.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "astgrep/lang.hpp"

namespace astgrep::detail {

void PrintTo(const Placeholder& p, std::ostream* os) {
    *os << "{" << p.offset << ", " << p.name.value_or("<many>") << "}";
}

namespace {

struct RewriteCase {
    std::string pattern;
    std::string text;
    std::vector<Placeholder> placeholders;
};
// Printed by its case's name in test names and failure messages, not as the struct's bytes.
[[maybe_unused]] void PrintTo(const RewriteCase& c, std::ostream* out) { *out << c.pattern; }

class RewriteTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteTest, ReplacesMetavariablesWithPlaceholderWords) {
    const RewrittenPattern out = rewrite_pattern(GetParam().pattern);
    EXPECT_EQ(out.text, GetParam().text);
    EXPECT_EQ(out.placeholders, GetParam().placeholders);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RewriteTest,
    ::testing::Values(
        RewriteCase{"console.log($$$)", "console.log(many)", {{12, std::nullopt}}},
        RewriteCase{"foo($A, $A)", "foo(meta_0, meta_1)", {{4, "A"}, {12, "A"}}},
        RewriteCase{"fn $NAME($$$) -> $RET",
                    "fn meta_0(many) -> meta_1",
                    {{3, "NAME"}, {10, std::nullopt}, {19, "RET"}}},
        // Three dollar signs at the very end, and the name letters after them are kept as they stand.
        RewriteCase{"f $$$", "f many", {{2, std::nullopt}}},
        RewriteCase{"f($$$ARGS)", "f(manyARGS)", {{2, std::nullopt}}},
        RewriteCase{"$$$$A", "manymeta_0", {{0, std::nullopt}, {4, "A"}}},
        // Names: a capital or underscore first, then letters of either case, digits and underscores.
        RewriteCase{"$_x1 + $Ab_9c;", "meta_0 + meta_1;", {{0, "_x1"}, {9, "Ab_9c"}}},
        RewriteCase{"$A-b", "meta_0-b", {{0, "A"}}},
        // Anything else after a dollar sign stays literal.
        RewriteCase{"$x + $", "$x + $", {}}, RewriteCase{"$1 $$", "$1 $$", {}},
        RewriteCase{"\"한글\" $B", "\"한글\" meta_0", {{9, "B"}}}));

std::string shape(const PatternNode& node) {
    switch (node.kind) {
        case PatternNode::Kind::Many:
            return "$$$";
        case PatternNode::Kind::Meta:
            return "$" + node.text;
        case PatternNode::Kind::Node:
            break;
    }
    std::string out = "(" + node.text;
    for (const PatternNode& child : node.children)
        out += " " + shape(child);
    return out + ")";
}

std::string compiled_shape(std::string_view pattern, AstLang lang) {
    auto compiled = compile_pattern(pattern, ast_lang_grammar(lang));
    if (!compiled)
        return "error: " + compiled.error().message;
    return shape(*compiled);
}

TEST(CompilePatternTest, MetavariablesStandForTheCodeWrittenInTheirPlace) {
    EXPECT_EQ(
        compiled_shape("console.log($$$)", AstLang::TypeScript),
        "(call_expression (member_expression (identifier) (.) (property_identifier)) (arguments (() $$$ ())))");
    // A metavariable that begins a larger construct keeps that construct's shape around it.
    EXPECT_EQ(compiled_shape("f($A.b, $A == $B)", AstLang::TypeScript),
              "(call_expression (identifier) (arguments (() (member_expression $A (.) "
              "(property_identifier)) (,) (binary_expression $A (==) $B) ())))");
    EXPECT_EQ(compiled_shape("f($$$ARGS)", AstLang::TypeScript), "(call_expression (identifier) (arguments (() $$$ ())))");
}

TEST(CompilePatternTest, ALoneMetavariableIsTheWholePattern) {
    EXPECT_EQ(compiled_shape("$A", AstLang::TypeScript), "$A");
    EXPECT_EQ(compiled_shape("$$$", AstLang::Python), "$$$");
}

TEST(CompilePatternTest, PlaceholdersInsideATokenAreNotTakenAndStopTheRest) {
    // The first placeholder sits inside a comment, so neither it nor the later one becomes a
    // metavariable; the comment itself is no part of the shape.
    EXPECT_EQ(compiled_shape("f(/* $A */ 1, $B)", AstLang::TypeScript),
              "(call_expression (identifier) (arguments (() (number) (,) (identifier) ())))");
}

TEST(CompilePatternTest, LeavesKeepTheirText) {
    auto compiled = compile_pattern("return -ENOMEM;", ast_lang_grammar(AstLang::C));
    ASSERT_TRUE(compiled.ok());
    EXPECT_EQ(shape(*compiled), "(return_statement (return) (unary_expression (-) (identifier)) (;))");
    EXPECT_EQ(compiled->children[1].children[1].leaf, "ENOMEM");
    EXPECT_EQ(compiled->children[2].leaf, ";");
}

// The texts a file must hold to match are the pattern's leaves, words and operators alike;
// metavariables hold none, and a comma beside a `$$$` may be missing from a match.
TEST(CompilePatternTest, RequiredTextsAreTheLeavesEveryMatchRepeats) {
    struct Case {
        AstLang lang;
        const char* pattern;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {AstLang::C, "kmemdup($A, $B, GFP_ATOMIC)", {"GFP_ATOMIC", "kmemdup", "(", ",", ")"}},
        {AstLang::C, "return -ENOMEM;", {"return", "ENOMEM", "-", ";"}},
        {AstLang::C, "$A = $B + 1", {"=", "+", "1"}},
        {AstLang::C, "$A = $B << $C", {"<<", "="}},
        {AstLang::C, "$F($$$)", {"(", ")"}},
        {AstLang::C, "f($A, $$$)", {"f", "(", ")"}},
        {AstLang::C, "f($$$, $A)", {"f", "(", ")"}},
        {AstLang::C, "$A", {}},
        {AstLang::C, "free($P); free($P);", {"free", "(", ")", ";"}},
        {AstLang::Python, "print($X)", {"print", "(", ")"}},
    };
    for (const Case& c : cases) {
        auto compiled = compile_pattern(c.pattern, ast_lang_grammar(c.lang));
        ASSERT_TRUE(compiled.ok()) << c.pattern;
        EXPECT_EQ(required_texts(*compiled), c.texts) << c.pattern;
    }
}

TEST(CompilePatternTest, RootsAreUnwrappedToTheConstructWritten) {
    // A statement the parser wraps around an expression is no part of the pattern: the assignment
    // is found wherever it stands.
    EXPECT_EQ(compiled_shape("x = 1", AstLang::Python), "(assignment (identifier) (=) (integer))");
    // C's statement without its semicolon: the parser's missing ";" is left out too.
    EXPECT_EQ(compiled_shape("f($A)", AstLang::C), "(call_expression (identifier) (argument_list (() $A ())))");
    // Two statements keep their module.
    EXPECT_EQ(compiled_shape("x\ny", AstLang::Python),
              "(module (expression_statement (identifier)) (expression_statement (identifier)))");
    // The roots of C, C++, CSS and YAML are wrappers too.
    EXPECT_EQ(compiled_shape("int x;", AstLang::C), "(declaration (primitive_type) (identifier) (;))");
    EXPECT_EQ(compiled_shape("free(p);", AstLang::Cpp),
              "(expression_statement (call_expression (identifier) (argument_list (() (identifier) ()))) (;))");
    EXPECT_EQ(compiled_shape("a {}", AstLang::Css), "(rule_set (selectors (tag_name)) (block ({) (})))");
    EXPECT_EQ(compiled_shape("int x;\nint y;", AstLang::C),
              "(translation_unit (declaration (primitive_type) (identifier) (;)) "
              "(declaration (primitive_type) (identifier) (;)))");
}

TEST(CompilePatternTest, SyntaxErrorsBecomeErrorNodes) {
    const std::string shaped = compiled_shape("if (", AstLang::TypeScript);
    EXPECT_NE(shaped.find("ERROR"), std::string::npos) << shaped;
}

}  // namespace
}  // namespace astgrep::detail
