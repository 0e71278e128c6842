/*
 * Turns a language name or a file extension into an `AstLang`, and an `AstLang` into its
 * tree-sitter grammar. Both text lookups scan a constant table through one shared helper, while
 * the grammar lookup indexes an array of functions by the enum's value. Nothing here changes at
 * run time, so calls need no order.
 */
#include "astgrep/lang.hpp"

#include <array>
#include <utility>

extern "C" {
// C linkage keeps these names unmangled, so they must match the symbols the grammars define; a
// misspelt one fails only at link time.
const TSLanguage* tree_sitter_typescript(void);
const TSLanguage* tree_sitter_rust(void);
const TSLanguage* tree_sitter_python(void);
const TSLanguage* tree_sitter_go(void);
const TSLanguage* tree_sitter_bash(void);
const TSLanguage* tree_sitter_json(void);
const TSLanguage* tree_sitter_ruby(void);
const TSLanguage* tree_sitter_c(void);
const TSLanguage* tree_sitter_cpp(void);
const TSLanguage* tree_sitter_css(void);
const TSLanguage* tree_sitter_html(void);
const TSLanguage* tree_sitter_yaml(void);
const TSLanguage* tree_sitter_markdown(void);
}

namespace astgrep {
namespace {

using Entry = std::pair<std::string_view, AstLang>;

constexpr auto names = std::to_array<Entry>({
    {"typescript", AstLang::TypeScript},
    {"tsx", AstLang::TypeScript},
    {"javascript", AstLang::TypeScript},
    {"rust", AstLang::Rust},
    {"python", AstLang::Python},
    {"go", AstLang::Go},
    {"bash", AstLang::Bash},
    {"json", AstLang::Json},
    {"ruby", AstLang::Ruby},
    {"c", AstLang::C},
    {"cpp", AstLang::Cpp},
    {"c++", AstLang::Cpp},
    {"css", AstLang::Css},
    {"html", AstLang::Html},
    {"yaml", AstLang::Yaml},
    {"markdown", AstLang::Markdown},
    {"md", AstLang::Markdown},
});

// Kept apart from the names because the two sets differ: "rs" is found only here, "rust" only
// there. "h" selects C, so a C++ header with that extension is parsed with the C grammar.
constexpr auto extensions = std::to_array<Entry>({
    {"ts", AstLang::TypeScript},
    {"tsx", AstLang::TypeScript},
    {"js", AstLang::TypeScript},
    {"jsx", AstLang::TypeScript},
    {"mjs", AstLang::TypeScript},
    {"cjs", AstLang::TypeScript},
    {"rs", AstLang::Rust},
    {"py", AstLang::Python},
    {"pyi", AstLang::Python},
    {"go", AstLang::Go},
    {"sh", AstLang::Bash},
    {"bash", AstLang::Bash},
    {"zsh", AstLang::Bash},
    {"json", AstLang::Json},
    {"rb", AstLang::Ruby},
    {"c", AstLang::C},
    {"h", AstLang::C},
    {"cc", AstLang::Cpp},
    {"cpp", AstLang::Cpp},
    {"cxx", AstLang::Cpp},
    {"hpp", AstLang::Cpp},
    {"hxx", AstLang::Cpp},
    {"css", AstLang::Css},
    {"scss", AstLang::Css},
    {"less", AstLang::Css},
    {"html", AstLang::Html},
    {"htm", AstLang::Html},
    {"yaml", AstLang::Yaml},
    {"yml", AstLang::Yaml},
    {"md", AstLang::Markdown},
    {"mdx", AstLang::Markdown},
});

// Indexed by AstLang.
using GrammarEntry = const TSLanguage* (*)(void);
// Entries must follow the enum's order. Too many would not compile, but too few would leave null
// pointers at the end.
constexpr std::array<GrammarEntry, ast_lang_count> grammars{
    tree_sitter_typescript, tree_sitter_rust, tree_sitter_python,   tree_sitter_go,  tree_sitter_bash,
    tree_sitter_json,       tree_sitter_ruby, tree_sitter_c,        tree_sitter_cpp, tree_sitter_css,
    tree_sitter_html,       tree_sitter_yaml, tree_sitter_markdown,
};

// The first equal entry wins, and an empty key finds none. `N` lets tables of different lengths
// share the scan.
template <std::size_t N>
std::optional<AstLang> look_up(const std::array<Entry, N>& table, std::string_view key) {
    for (const auto& [text, lang] : table) {
        if (text == key)
            return lang;
    }
    return std::nullopt;
}

}  // namespace

std::optional<AstLang> ast_lang_from_name(std::string_view name) {
    return look_up(names, name);
}

std::optional<AstLang> ast_lang_from_ext(std::string_view extension) {
    return look_up(extensions, extension);
}

const TSLanguage* ast_lang_grammar(AstLang lang) {
    // The index is not checked, so `lang` must be a declared enumerator: `Rust` is 1 and calls
    // `tree_sitter_rust`.
    return grammars[static_cast<std::size_t>(lang)]();
}

}  // namespace astgrep
