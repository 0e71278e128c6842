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
    std::vector<PatternNode> children;  // Node only: all children, named and anonymous
};

// Rewrites and parses the pattern and builds its node tree, with the root's wrapper
// (module, program, document, source_file) removed when it has a single child.
vantorel_core::Result<PatternNode> compile_pattern(std::string_view pattern, const TSLanguage* language);

}  // namespace astgrep::detail
