#include "pattern.hpp"

#include <fmt/core.h>

#include <array>
#include <utility>

#include "syntax_tree.hpp"

namespace astgrep::detail {
namespace {

bool is_ascii_upper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || is_ascii_upper(c) || (c >= '0' && c <= '9') || c == '_';
}

// Compiling and matching recurse once per level of the pattern; no hand-written pattern comes near
// this, and a generated one that does would exhaust the stack.
constexpr std::size_t max_pattern_depth = 1000;

// Builds the pattern tree top-down, handing each placeholder, strictly in order, to one node.
class PatternBuilder {
  public:
    PatternBuilder(const RewrittenPattern& pattern, TSNode root) : pattern_(pattern), cursor_(root) {}

    // False when the pattern nests deeper than the matcher's recursion may safely go.
    bool within_depth() const { return !too_deep_; }

    PatternNode build(TSNode node, std::size_t depth = 0) {
        if (depth > max_pattern_depth) {
            too_deep_ = true;
            return {};
        }
        if (takes_next_placeholder(node)) {
            const Placeholder& placeholder = pattern_.placeholders[next_++];
            if (!placeholder.name)
                return PatternNode{PatternNode::Kind::Many, {}, {}};
            return PatternNode{PatternNode::Kind::Meta, *placeholder.name, {}};
        }
        PatternNode out{PatternNode::Kind::Node, ts_node_type(node), {}};
        std::vector<TSNode> children;
        cursor_.children_of(node, children);
        out.children.reserve(children.size());
        for (TSNode child : children)
            out.children.push_back(build(child, depth + 1));
        return out;
    }

  private:
    // The node taken is the outermost one that starts at the placeholder word and does not reach
    // past it, so `$A.b` or `$A == $B` keep their member and comparison shape. When the word is
    // part of a longer token, the innermost node starting there takes it.
    bool takes_next_placeholder(TSNode node) {
        if (next_ >= pattern_.placeholders.size())
            return false;
        const std::size_t offset = pattern_.placeholders[next_].offset;
        const std::size_t start = ts_node_start_byte(node);
        const std::size_t end = ts_node_end_byte(node);
        if (start != offset || end <= start)
            return false;
        if (end <= word_end(offset))
            return true;
        std::vector<TSNode> children;
        cursor_.children_of(node, children);
        for (TSNode child : children) {
            if (ts_node_start_byte(child) == offset && ts_node_end_byte(child) > offset)
                return false;
        }
        return true;
    }

    std::size_t word_end(std::size_t offset) const {
        const std::string& text = pattern_.text;
        std::size_t end = offset;
        while (end < text.size() && is_word_char(text[end]))
            ++end;
        return end;
    }

    const RewrittenPattern& pattern_;
    Cursor cursor_;
    std::size_t next_ = 0;
    bool too_deep_ = false;
};

bool is_unwrapped_root_kind(std::string_view kind) {
    return kind == "module" || kind == "program" || kind == "document" || kind == "source_file" ||
           kind == "translation_unit" || kind == "stylesheet" || kind == "stream";
}

void unwrap_pattern_root(PatternNode& root) {
    while (root.kind == PatternNode::Kind::Node && root.children.size() == 1 &&
           is_unwrapped_root_kind(root.text)) {
        PatternNode child = std::move(root.children.front());
        root = std::move(child);
    }
}

}  // namespace

RewrittenPattern rewrite_pattern(std::string_view pattern) {
    RewrittenPattern out;
    std::size_t named_count = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern.compare(i, 3, "$$$") == 0) {
            out.placeholders.push_back({out.text.size(), std::nullopt});
            out.text += "many";
            i += 3;
            continue;
        }
        if (pattern[i] == '$' && i + 1 < pattern.size() &&
            (is_ascii_upper(pattern[i + 1]) || pattern[i + 1] == '_')) {
            std::size_t end = i + 1;
            while (end < pattern.size() && is_word_char(pattern[end]))
                ++end;
            out.placeholders.push_back({out.text.size(), std::string(pattern.substr(i + 1, end - i - 1))});
            out.text += fmt::format("meta_{}", named_count++);
            i = end;
            continue;
        }
        out.text += pattern[i];
        ++i;
    }
    return out;
}

vantorel_core::Result<PatternNode> compile_pattern(std::string_view pattern, const TSLanguage* language) {
    const RewrittenPattern rewritten = rewrite_pattern(pattern);
    auto parser = Parser::create(language);
    if (!parser)
        return parser.error();
    const std::optional<Tree> tree = parser->parse(rewritten.text);
    if (!tree)
        return vantorel_core::Error{fmt::format("패턴 파싱 실패: {}", pattern)};
    const TSNode root = tree->root();
    PatternBuilder builder(rewritten, root);
    PatternNode compiled = builder.build(root);
    if (!builder.within_depth())
        return vantorel_core::Error{fmt::format("패턴 파싱 실패: {}", pattern)};
    unwrap_pattern_root(compiled);
    return compiled;
}

}  // namespace astgrep::detail
