#pragma once
// The literal text that every match of a regular expression (RE2 syntax) holds, read from the
// pattern's parse: the grep tool looks for it first, so that files and lines without it never reach
// the expression.

#include <string>
#include <string_view>
#include <vector>

namespace agent {

struct RequiredLiteral {
    // Held by every match; empty when the pattern has none to rely on. An ASCII letter compared
    // without case stands here in lower case.
    std::string text;
    // One byte for each byte of `text`: 0x20 where the byte is a letter compared without case (the
    // case bit a text's byte is masked with before it is compared), else 0. Empty when no letter is.
    std::string case_bits;
    // Every place the text stands is a match: the pattern is this text and nothing else (no anchor,
    // class or repeat); with `any_of`, every place one of its texts stands is.
    bool whole_pattern = false;

    struct Text {
        std::string text;       // as `text` above
        std::string case_bits;  // as `case_bits` above
    };
    // Instead of `text` (then empty), for a pattern of alternatives: every match holds one of these
    // texts, none of which holds a line feed.
    std::vector<Text> any_of;
};

// The longest run of literal text that every match of `pattern` holds. Letters compared without
// case (`ignore_case`, or the pattern's own `(?i)`) are kept when case folding joins only the two
// ASCII forms of them; the others (a letter beyond ASCII, and "k" and "s", which fold to the Kelvin
// sign and the long s) break the run, as do optional parts. Alternatives give what all of them
// begin or end with, or the set of texts one of which each holds (`(get|set)_value` holds one of
// "get_value" and "set_value"), whichever filters better. A pattern this reader does not follow
// gives none, which is always safe.
RequiredLiteral required_literal(std::string_view pattern, bool ignore_case);

}  // namespace agent
