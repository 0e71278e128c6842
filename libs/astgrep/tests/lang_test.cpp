/*
 * Checks the lookups from names and file extensions to languages, then the grammars behind those
 * languages. The lookups run as parameterized tests over tables of accepted and rejected keys. The
 * grammar tests walk every language by number and check the properties that parser creation and
 * the per-symbol type cache of the search depend on.
 */
#include "astgrep/lang.hpp"

#include <gtest/gtest.h>
#include <tree_sitter/api.h>

// The full language record, for the table of public symbols.
#include "parser.h"

#include <set>
#include <string>
#include <utility>

namespace astgrep {
namespace {

// One key and the language it must give; std::nullopt means the lookup must reject the key.
struct LookupCase {
    std::string key;
    std::optional<AstLang> expected;
};
// Printed by its case's name in test names and failure messages, not as the struct's bytes.
[[maybe_unused]] void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.key; }

class NameTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(NameTest, MapsNameExactly) {
    EXPECT_EQ(ast_lang_from_name(GetParam().key), GetParam().expected);
}

// Several names may share a language, as "tsx" and "javascript" both give TypeScript. The rejected
// keys pin down that the match is exact: "rust" is found, but "Rust" and "rust " are not.
INSTANTIATE_TEST_SUITE_P(
    Names, NameTest,
    ::testing::Values(LookupCase{"typescript", AstLang::TypeScript}, LookupCase{"tsx", AstLang::TypeScript},
                      LookupCase{"javascript", AstLang::TypeScript}, LookupCase{"rust", AstLang::Rust},
                      LookupCase{"python", AstLang::Python}, LookupCase{"go", AstLang::Go},
                      LookupCase{"bash", AstLang::Bash}, LookupCase{"json", AstLang::Json},
                      LookupCase{"ruby", AstLang::Ruby}, LookupCase{"c", AstLang::C},
                      LookupCase{"cpp", AstLang::Cpp}, LookupCase{"c++", AstLang::Cpp},
                      LookupCase{"css", AstLang::Css}, LookupCase{"html", AstLang::Html},
                      LookupCase{"yaml", AstLang::Yaml}, LookupCase{"markdown", AstLang::Markdown},
                      LookupCase{"md", AstLang::Markdown},
                      // Case-sensitive, no trimming, no aliases beyond the table.
                      LookupCase{"TypeScript", std::nullopt}, LookupCase{"Rust", std::nullopt},
                      LookupCase{"js", std::nullopt}, LookupCase{"yml", std::nullopt},
                      LookupCase{"sh", std::nullopt}, LookupCase{" rust", std::nullopt},
                      LookupCase{"rust ", std::nullopt}, LookupCase{"", std::nullopt}));

class ExtensionTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ExtensionTest, MapsExtensionExactly) {
    EXPECT_EQ(ast_lang_from_ext(GetParam().key), GetParam().expected);
}

// Extensions and names are separate tables: "js" and "yml" are accepted here but rejected as
// names, while "markdown" is a name and no extension. Keys come without the dot, so ".ts" is
// rejected, and "h" counts as C, not C++.
INSTANTIATE_TEST_SUITE_P(
    Extensions, ExtensionTest,
    ::testing::Values(
        LookupCase{"ts", AstLang::TypeScript}, LookupCase{"tsx", AstLang::TypeScript},
        LookupCase{"js", AstLang::TypeScript}, LookupCase{"jsx", AstLang::TypeScript},
        LookupCase{"mjs", AstLang::TypeScript}, LookupCase{"cjs", AstLang::TypeScript},
        LookupCase{"rs", AstLang::Rust}, LookupCase{"py", AstLang::Python},
        LookupCase{"pyi", AstLang::Python}, LookupCase{"go", AstLang::Go}, LookupCase{"sh", AstLang::Bash},
        LookupCase{"bash", AstLang::Bash}, LookupCase{"zsh", AstLang::Bash},
        LookupCase{"json", AstLang::Json}, LookupCase{"rb", AstLang::Ruby}, LookupCase{"c", AstLang::C},
        LookupCase{"h", AstLang::C}, LookupCase{"cc", AstLang::Cpp}, LookupCase{"cpp", AstLang::Cpp},
        LookupCase{"cxx", AstLang::Cpp}, LookupCase{"hpp", AstLang::Cpp}, LookupCase{"hxx", AstLang::Cpp},
        LookupCase{"css", AstLang::Css}, LookupCase{"scss", AstLang::Css}, LookupCase{"less", AstLang::Css},
        LookupCase{"html", AstLang::Html}, LookupCase{"htm", AstLang::Html},
        LookupCase{"yaml", AstLang::Yaml}, LookupCase{"yml", AstLang::Yaml},
        LookupCase{"md", AstLang::Markdown}, LookupCase{"mdx", AstLang::Markdown},
        LookupCase{"H", std::nullopt}, LookupCase{"TS", std::nullopt}, LookupCase{"jsonc", std::nullopt},
        LookupCase{".ts", std::nullopt}, LookupCase{"markdown", std::nullopt}, LookupCase{"", std::nullopt}));

TEST(GrammarTest, EveryLanguageHasItsOwnGrammarOfASupportedAbi) {
    std::set<const TSLanguage*> seen;
    // The cast relies on the enum's values running from 0 to ast_lang_count - 1 without gaps.
    for (std::size_t i = 0; i < ast_lang_count; ++i) {
        const TSLanguage* grammar = ast_lang_grammar(static_cast<AstLang>(i));
        // An ASSERT, since the ABI version below is read through this pointer.
        ASSERT_NE(grammar, nullptr) << i;
        // The insert reports false when an earlier language already gave the same pointer, which
        // would mean two languages parse with one grammar.
        EXPECT_TRUE(seen.insert(grammar).second) << "grammar shared by language " << i;
        const std::uint32_t abi = ts_language_abi_version(grammar);
        // The same range that Parser::create accepts; a grammar outside it would make every search
        // in that language end in a language error.
        EXPECT_GE(abi, 13u) << i;
        EXPECT_LE(abi, 15u) << i;
    }
}

// The search remembers per symbol whether a node has the pattern's type name. That is sound only
// if every symbol, aliases included, has the name of the public symbol nodes report for it.
TEST(GrammarTest, EverySymbolIsNamedLikeThePublicSymbolNodesReport) {
    for (std::size_t i = 0; i < ast_lang_count; ++i) {
        const TSLanguage* grammar = ast_lang_grammar(static_cast<AstLang>(i));
        const std::uint32_t count = ts_language_symbol_count(grammar);
        ASSERT_GT(count, 0u) << i;
        // Covers exactly the symbols the search's cache has a slot for; a symbol at or past the
        // count is compared by name there instead.
        for (TSSymbol symbol = 0; symbol < count; ++symbol) {
            // Several internal symbols can map to one public symbol, and the public one is what
            // ts_node_symbol returns. The map is a field of the language record, which is why
            // parser.h is included.
            const TSSymbol reported = grammar->public_symbol_map[symbol];
            // Ends the test before a number outside the symbol table is used to look up a name.
            ASSERT_LT(reported, count) << i << ": " << symbol;
            // Compares the characters, not the pointers, as two symbols may hold equal names in
            // separate strings. An EXPECT lets one run list every symbol that differs.
            EXPECT_STREQ(ts_language_symbol_name(grammar, reported), ts_language_symbol_name(grammar, symbol))
                << "language " << i << ", symbol " << symbol;
        }
    }
}

}  // namespace
}  // namespace astgrep
