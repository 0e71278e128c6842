#pragma once
// The pattern engine shared by the tool globs and the ignore rules: a pattern is compiled into a
// few linear token sequences (alternatives from braces and `**` forms), each matched by a small
// state-set automaton over the path's characters, with fast paths for the common literal shapes.

#include "platform/walk/glob.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::walk::detail {

enum class Dialect {
    ToolGlob,   // `*`, `?`, classes cross '/'; braces; no escapes
    Gitignore,  // `*`, `?`, classes stop at '/'; no braces; backslash escapes
};

struct CharClass {
    std::vector<std::pair<char32_t, char32_t>> ranges;
    bool negated = false;
};

enum class TokenKind : std::uint8_t { Literal, AnyChar, Class, Star, AnyPath };

struct Token {
    TokenKind kind;
    char32_t value = 0;  // the character of a Literal, the class index of a Class
};

enum class Shape : std::uint8_t { Exact, Suffix, Prefix, General };

struct Alternative {
    std::vector<Token> tokens;
    Shape shape = Shape::General;
    bool fixed_part_crosses_slash = false;  // for Suffix/Prefix: the star is AnyPath or crosses '/'
    std::string literal;                    // the literal bytes of Exact/Suffix/Prefix
    // For General: the longest run of literal tokens, as bytes. A path the automaton would accept
    // holds it, so one search for it turns most paths away before the automaton runs.
    std::string required;
};

class CompiledPattern {
public:
    bool matches(std::string_view path) const;
    // The byte every path the pattern matches ends with, when there is one: each alternative ends
    // with the same literal character.
    std::optional<unsigned char> last_byte() const;

    std::vector<Alternative> alternatives;
    std::vector<CharClass> classes;
    bool stops_at_slash = false;
};

vantorel_core::Result<CompiledPattern> compile_pattern(std::string_view pattern, Dialect dialect);

}  // namespace platform::walk::detail
