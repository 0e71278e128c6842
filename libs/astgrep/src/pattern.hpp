#pragma once
// Compiling a code pattern into the tree the search compares file nodes with.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

struct TSLanguage;

namespace astgrep::detail {

// One metavariable of a pattern, in order of occurrence.
struct Placeholder {
    std::size_t offset = 0;           // byte offset of its placeholder word in the rewritten text
    std::optional<std::string> name;  // none for `$$$`

    bool operator==(const Placeholder&) const = default;
};

struct RewrittenPattern {
    std::string text;
    std::vector<Placeholder> placeholders;
};

// Replaces each `$$$` with the word "many" and each `$NAME` with "meta_<n>", so the pattern parses
// as ordinary code of its language.
RewrittenPattern rewrite_pattern(std::string_view pattern);

struct PatternNode {
    enum class Kind { Node, Meta, Many };
    Kind kind = Kind::Node;
    // The node's type name for Node, the metavariable's name for Meta.
    std::string text;
    // Node only: its children as written, named and anonymous; comments and the zero-width tokens
    // the parser supplies for what the pattern left out (a missing ";") are not among them.
    std::vector<PatternNode> children;
    // Node only, for a node without children: its exact text, which a file's leaf must repeat.
    std::string leaf;
    // Node only: the bytes of the rewritten pattern it covers.
    std::size_t start = 0;
    std::size_t end = 0;
};

// Rewrites and parses the pattern and builds its node tree. The root is unwrapped while it has a
// single child: a file wrapper (module, program, translation_unit, ...) always, any other node when
// the child covers all of it, so that `f($A)` is the call and not the statement the parser wraps
// it in; `f($A);`, with its semicolon written, stays a statement.
vantorel_core::Result<PatternNode> compile_pattern(std::string_view pattern, const TSLanguage* language);

// Whether the pattern child `j` of a list is a "," beside a `$$$`: the run may be empty, and the
// comma with it, so that `f($A, $$$)` also matches `f(x)`.
bool separates_a_run(const std::vector<PatternNode>& patterns, std::size_t j);

// The leaf texts every match repeats byte for byte, longest first and each once: identifiers,
// keywords, numbers and operators alike, but not a comma beside a `$$$` (a match may lack it). A
// file whose text lacks one of them cannot match and need not be parsed; for a pattern of
// metavariables only, its operators (`<<`, `->`) still pass over many files.
std::vector<std::string> required_texts(const PatternNode& pattern);

}  // namespace astgrep::detail
