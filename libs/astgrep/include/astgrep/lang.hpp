#pragma once
// The 13 languages of the structural search: their names, their file extensions and their
// tree-sitter grammars.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// tree-sitter's grammar handle; its definition stays inside the library.
struct TSLanguage;

namespace astgrep {

// In the order of the grammar table.
enum class AstLang : std::uint8_t {
    TypeScript,
    Rust,
    Python,
    Go,
    Bash,
    Json,
    Ruby,
    C,
    Cpp,
    Css,
    Html,
    Yaml,
    Markdown,
};

inline constexpr std::size_t ast_lang_count = 13;

// A language name as the agent writes it ("typescript", "tsx", "c++", "md", ...); exact and
// case-sensitive, no trimming. None for anything else.
std::optional<AstLang> ast_lang_from_name(std::string_view name);

// A file extension without its dot ("ts", "hpp", "mdx", ...); exact and case-sensitive.
std::optional<AstLang> ast_lang_from_ext(std::string_view extension);

// The language's grammar, from the grammars compiled into the build. TypeScript's grammar also
// parses JavaScript, TSX and JSX files.
const TSLanguage* ast_lang_grammar(AstLang lang);

}  // namespace astgrep
