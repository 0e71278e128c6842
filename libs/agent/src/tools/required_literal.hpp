#pragma once
// The literal text that every match of a regular expression (RE2 syntax) holds, read from the
// pattern's parse: the grep tool looks for it first, so that files and lines without it never reach
// the expression.

#include <string>
#include <string_view>

namespace agent {

struct RequiredLiteral {
    // Held by every match; empty when the pattern has none to rely on.
    std::string text;
    // The pattern is this text and nothing else (no anchor, class, repeat or alternative), so every
    // place the text stands is a match.
    bool whole_pattern = false;
};

// The longest run of literal text that every match of `pattern` holds. Letters compared without
// case (`ignore_case`, or the pattern's own `(?i)`) hold no literal; parts of the pattern that may
// match in several ways (alternatives, optional parts) break the run. A pattern this reader does not
// follow gives none, which is always safe.
RequiredLiteral required_literal(std::string_view pattern, bool ignore_case);

}  // namespace agent
