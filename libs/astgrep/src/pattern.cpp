#include "pattern.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "astgrep/lang.hpp"
#include "syntax_tree.hpp"
#include "vantorel_core/text/text.hpp"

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
                return PatternNode{PatternNode::Kind::Many, {}, {}, {}};
            return PatternNode{PatternNode::Kind::Meta, *placeholder.name, {}, {}};
        }
        PatternNode out{PatternNode::Kind::Node, ts_node_type(node), {}, {}};
        out.start = ts_node_start_byte(node);
        out.end = ts_node_end_byte(node);
        std::vector<TSNode> children;
        cursor_.children_of(node, children);
        out.children.reserve(children.size());
        for (TSNode child : children) {
            // A placeholder word inside a comment is never taken, so dropping the comment keeps
            // the placeholders in order.
            const bool comment = ts_node_is_extra(child) && !ts_node_is_error(child);
            if (comment || ts_node_start_byte(child) == ts_node_end_byte(child))
                continue;
            out.children.push_back(build(child, depth + 1));
        }
        if (out.children.empty())
            out.leaf = node_text(pattern_.text, node);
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
    for (;;) {
        if (root.kind != PatternNode::Kind::Node || root.children.empty())
            return;
        // C++ puts the ";" after a class at file level beside the class, not inside it.
        const bool wrapper = is_unwrapped_root_kind(root.text);
        if (wrapper && root.children.size() == 2 && root.children.back().leaf == ";")
            root.children.pop_back();
        if (root.children.size() != 1)
            return;
        const PatternNode& only = root.children.front();
        if (!wrapper && !(only.kind == PatternNode::Kind::Node && only.start == root.start && only.end == root.end))
            return;
        PatternNode child = std::move(root.children.front());
        root = std::move(child);
    }
}

bool has_error_node(const PatternNode& node) {
    if (node.kind != PatternNode::Kind::Node)
        return false;
    if (node.text == "ERROR")
        return true;
    for (const PatternNode& child : node.children) {
        if (has_error_node(child))
            return true;
    }
    return false;
}

// Text the pattern is parsed inside of. C and C++ read a call such as `f($A)` at file level as a
// macro's type or a declaration, and take statements only in a function: a pattern there is tried
// as an expression (unless it ends a statement or a block), at file level, and in a function body,
// and the first reading without syntax errors is kept.
struct Context {
    std::string_view before;
    std::string_view after;
};
constexpr Context file_level{"", ""};
constexpr Context c_expression{"int vantorel_pattern = (", ");\n"};
constexpr Context c_function_body{"void vantorel_pattern(void) {\n", "\n}\n"};

std::vector<Context> contexts_for(std::string_view pattern, const TSLanguage* language) {
    if (language != ast_lang_grammar(AstLang::C) && language != ast_lang_grammar(AstLang::Cpp))
        return {file_level};
    const std::string_view written = vantorel_core::trim(pattern);
    if (!written.empty() && (written.back() == ';' || written.back() == '}'))
        return {file_level, c_function_body};
    return {c_expression, file_level, c_function_body};
}

// The outermost node covering exactly [start, end), if any.
std::optional<TSNode> node_spanning(TSNode root, std::size_t start, std::size_t end) {
    TSNode node = ts_node_descendant_for_byte_range(root, static_cast<std::uint32_t>(start),
                                                    static_cast<std::uint32_t>(end));
    if (ts_node_is_null(node) || ts_node_start_byte(node) != start || ts_node_end_byte(node) != end)
        return std::nullopt;
    for (TSNode parent = ts_node_parent(node);
         !ts_node_is_null(parent) && ts_node_start_byte(parent) == start && ts_node_end_byte(parent) == end;
         parent = ts_node_parent(parent))
        node = parent;
    return node;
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
    std::optional<PatternNode> first;
    for (const Context& context : contexts_for(rewritten.text, language)) {
        RewrittenPattern placed{std::string(context.before) + rewritten.text + std::string(context.after),
                                rewritten.placeholders};
        for (Placeholder& placeholder : placed.placeholders)
            placeholder.offset += context.before.size();
        const std::optional<Tree> tree = parser->parse(placed.text);
        if (!tree)
            return vantorel_core::Error{fmt::format("패턴 파싱 실패: {}", pattern)};
        TSNode focus = tree->root();
        if (!context.before.empty()) {
            // The pattern's own bytes, without the blanks around it.
            const std::string_view text = rewritten.text;
            const std::size_t lead = text.size() - vantorel_core::trim_start(text).size();
            const std::size_t written = vantorel_core::trim(text).size();
            const std::optional<TSNode> spanning =
                node_spanning(focus, context.before.size() + lead, context.before.size() + lead + written);
            if (!spanning)
                continue;
            focus = *spanning;
        }
        PatternBuilder builder(placed, focus);
        PatternNode compiled = builder.build(focus);
        if (!builder.within_depth())
            return vantorel_core::Error{fmt::format("패턴 파싱 실패: {}", pattern)};
        unwrap_pattern_root(compiled);
        if (!has_error_node(compiled))
            return compiled;
        if (!first && context.before.empty())
            first = std::move(compiled);
    }
    return std::move(*first);
}

namespace {

void collect_texts(const PatternNode& node, std::vector<std::string>& texts) {
    if (node.kind != PatternNode::Kind::Node) return;
    if (node.children.empty()) {
        if (!node.leaf.empty() && std::find(texts.begin(), texts.end(), node.leaf) == texts.end())
            texts.push_back(node.leaf);
        return;
    }
    for (std::size_t j = 0; j < node.children.size(); ++j)
        if (!separates_a_run(node.children, j)) collect_texts(node.children[j], texts);
}

}  // namespace

bool separates_a_run(const std::vector<PatternNode>& patterns, std::size_t j) {
    if (patterns[j].kind != PatternNode::Kind::Node || patterns[j].leaf != ",")
        return false;
    const auto is_many = [&](std::size_t k) { return k < patterns.size() && patterns[k].kind == PatternNode::Kind::Many; };
    return (j > 0 && is_many(j - 1)) || is_many(j + 1);
}

std::vector<std::string> required_texts(const PatternNode& pattern) {
    std::vector<std::string> texts;
    collect_texts(pattern, texts);
    std::stable_sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return texts;
}

}  // namespace astgrep::detail
