#include "astgrep/search.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "base/utf8.hpp"
#include "base/work_pool.hpp"
#include "platform/walk/walker.hpp"
#include "pattern.hpp"
#include "syntax_tree.hpp"
#include "vantorel_core/store/whole_file.hpp"
#include "vantorel_core/text/text.hpp"

namespace astgrep {
namespace {

using detail::Cursor;
using detail::node_text;
using detail::PatternNode;
using vantorel_core::Error;

constexpr std::size_t max_text_bytes = 200;

// The file's text, or none when it cannot be read or is not UTF-8.
std::optional<std::string> read_source(const std::string& path) {
    // A NUL would cut the name short and open another file than the one named.
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    vantorel_core::WholeFile file = vantorel_core::read_file_text(path);
    if (!file.ok())
        return std::nullopt;
    return std::move(file.contents);
}

// The first line of a matched node's text as the result shows it.
std::string line_text(std::string_view source, TSNode node) {
    const std::size_t start = ts_node_start_byte(node);
    const std::size_t end = ts_node_end_byte(node);
    if (end <= start || end > source.size() || !vantorel_core::is_char_boundary(source, start) ||
        !vantorel_core::is_char_boundary(source, end)) {
        return {};
    }
    std::string_view text = source.substr(start, end - start);
    if (const std::size_t feed = text.find('\n'); feed != std::string_view::npos) {
        text = text.substr(0, feed);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
    }
    return std::string(vantorel_core::cut_to_bytes(vantorel_core::trim(text), max_text_bytes));
}

// Metavariable name to the exact source text it stands for, within one attempted match. Names are
// only ever added, so an attempt that fails is undone by cutting the list back to its length before.
class Bindings {
  public:
    const std::string_view* find(std::string_view name) const {
        for (const auto& [bound_name, text] : entries_) {
            if (bound_name == name)
                return &text;
        }
        return nullptr;
    }
    void add(std::string_view name, std::string_view text) { entries_.emplace_back(name, text); }
    std::size_t size() const { return entries_.size(); }
    void cut_to(std::size_t size) { entries_.resize(size); }

  private:
    std::vector<std::pair<std::string_view, std::string_view>> entries_;
};

// A file node that a pattern's list of children may pass over: comments (and whatever else the
// grammar lets stand anywhere), the parser's zero-width tokens, and the separators a pattern may
// leave out (a statement's ";", a trailing ","). Named nodes are the code itself, and other tokens
// (brackets, keywords, operators) tell constructs apart: `delete $P;` is not `delete[] p;`.
bool may_pass_over(TSNode node) {
    if (ts_node_is_extra(node) || ts_node_is_missing(node) || ts_node_start_byte(node) == ts_node_end_byte(node))
        return true;
    if (ts_node_is_named(node))
        return false;
    const std::string_view type = ts_node_type(node);
    return type == ";" || type == ",";
}

// `($X)` in C or C++: `sizeof($T)` parses as a parenthesized expression, while the file's
// `sizeof(struct s)` holds the "(", a type and ")" as three children of its own.
const PatternNode* parenthesized_metavariable(const PatternNode& pattern) {
    if (pattern.kind != PatternNode::Kind::Node || pattern.text != "parenthesized_expression" ||
        pattern.children.size() != 3 || pattern.children[1].kind != PatternNode::Kind::Meta ||
        pattern.children[0].leaf != "(" || pattern.children[2].leaf != ")")
        return nullptr;
    return &pattern.children[1];
}

class Matcher {
  public:
    Matcher(std::string_view source, TSNode root, const PatternNode& root_pattern)
        : source_(source),
          cursor_(root),
          root_pattern_(&root_pattern),
          root_types_(ts_language_symbol_count(ts_node_language(root)), Known::Unknown) {}

    // Whether the node has the pattern's shape. The node the walk stands on may be anything; inside
    // a list of children a metavariable stands for a named node only.
    bool node_matches(const PatternNode& pattern, TSNode node, Bindings& bindings, std::size_t depth = 0) {
        switch (pattern.kind) {
            case PatternNode::Kind::Many:
                return true;
            case PatternNode::Kind::Meta:
                return bind(pattern, node, bindings);
            case PatternNode::Kind::Node:
                break;
        }
        if (!has_type(pattern, node))
            return false;
        if (pattern.children.empty())
            return node_text(source_, node) == pattern.leaf;
        // One list of children per level of the pattern, kept for the whole search: the walk asks
        // this of every node, and a fresh list each time would allocate for most of them.
        if (depth == children_.size())
            children_.emplace_back();
        std::vector<TSNode>& children = children_[depth];
        cursor_.children_of(node, children);
        return match_children(pattern.children, 0, children, 0, bindings, depth + 1);
    }

  private:
    // A metavariable met again must stand for the same text, byte for byte.
    bool bind(const PatternNode& meta, TSNode node, Bindings& bindings) {
        const std::string_view text = node_text(source_, node);
        if (const std::string_view* bound = bindings.find(meta.text))
            return *bound == text;
        bindings.add(meta.text, text);
        return true;
    }

    // Whether the node's type name is the pattern node's. The walk asks this of every node for the
    // pattern's root, so for that one the answer is remembered per symbol: a node's symbol always
    // carries the same name (symbols that share a name share one public symbol).
    bool has_type(const PatternNode& pattern, TSNode node) {
        if (&pattern != root_pattern_)
            return pattern.text == ts_node_type(node);
        const TSSymbol symbol = ts_node_symbol(node);
        if (symbol >= root_types_.size())
            return pattern.text == ts_node_type(node);
        Known& known = root_types_[symbol];
        if (known == Known::Unknown)
            known = pattern.text == ts_node_type(node) ? Known::Same : Known::Other;
        return known == Known::Same;
    }

    // One pattern child against the nodes from `i`: how many nodes it took (1, or 3 for a
    // parenthesized metavariable met as "(", a named node and ")"), or 0 when it does not match.
    std::size_t match_one(const PatternNode& pattern, const std::vector<TSNode>& nodes, std::size_t i,
                          Bindings& bindings, std::size_t depth) {
        const TSNode node = nodes[i];
        if (pattern.kind == PatternNode::Kind::Meta)
            return ts_node_is_named(node) && !ts_node_is_extra(node) && bind(pattern, node, bindings) ? 1 : 0;
        if (node_matches(pattern, node, bindings, depth))
            return 1;
        if (const PatternNode* meta = parenthesized_metavariable(pattern); meta != nullptr && i + 2 < nodes.size()) {
            const TSNode inner = nodes[i + 1];
            if (std::string_view(ts_node_type(node)) == "(" && !ts_node_is_named(node) &&
                std::string_view(ts_node_type(nodes[i + 2])) == ")" && !ts_node_is_named(nodes[i + 2]) &&
                ts_node_is_named(inner) && bind(*meta, inner, bindings))
                return 3;
        }
        return 0;
    }

    // Pattern children from `j` against nodes from `i`, in order: each pattern child takes the next
    // node, with only the nodes `may_pass_over` allows passed over before it and after the last;
    // `$$$` takes any run of nodes, trying every length, and a comma beside it may go with an empty
    // run. A failed attempt leaves no binding behind.
    bool match_children(const std::vector<PatternNode>& patterns, std::size_t j,
                        const std::vector<TSNode>& nodes, std::size_t i, Bindings& bindings,
                        std::size_t depth) {
        while (j < patterns.size()) {
            const PatternNode& pattern = patterns[j];
            if (pattern.kind == PatternNode::Kind::Many) {
                if (j + 1 == patterns.size())
                    return true;
                const std::size_t kept = bindings.size();
                for (std::size_t k = i; k <= nodes.size(); ++k) {
                    if (match_children(patterns, j + 1, nodes, k, bindings, depth))
                        return true;
                    bindings.cut_to(kept);
                }
                return false;
            }
            if (i < nodes.size()) {
                const std::size_t kept = bindings.size();
                if (const std::size_t taken = match_one(pattern, nodes, i, bindings, depth); taken > 0) {
                    i += taken;
                    ++j;
                    continue;
                }
                bindings.cut_to(kept);
                if (may_pass_over(nodes[i])) {
                    ++i;
                    continue;
                }
            }
            if (!detail::separates_a_run(patterns, j))
                return false;
            ++j;
        }
        for (; i < nodes.size(); ++i) {
            if (!may_pass_over(nodes[i]))
                return false;
        }
        return true;
    }

    enum class Known : std::uint8_t { Unknown, Same, Other };

    std::string_view source_;
    Cursor cursor_;
    const PatternNode* root_pattern_;
    std::vector<Known> root_types_;  // by symbol
    std::deque<std::vector<TSNode>> children_;  // by depth; a deque keeps outer levels in place
};

struct Found {
    std::size_t line;
    std::string text;
};

// Pre-order walk from the root; a matched node is recorded and not descended into.
std::vector<Found> collect_matches(const PatternNode& pattern, std::string_view source, TSNode root) {
    std::vector<Found> found;
    Matcher matcher(source, root, pattern);
    Cursor walk(root);
    TSTreeCursor* cursor = walk.get();
    for (;;) {
        const TSNode node = ts_tree_cursor_current_node(cursor);
        Bindings bindings;
        const bool matched = matcher.node_matches(pattern, node, bindings);
        if (matched) {
            found.push_back({ts_node_start_point(node).row + std::size_t{1}, line_text(source, node)});
        }
        if (!matched && ts_tree_cursor_goto_first_child(cursor))
            continue;
        // Next sibling of this node or of the nearest ancestor that has one.
        while (!ts_tree_cursor_goto_next_sibling(cursor)) {
            if (!ts_tree_cursor_goto_parent(cursor))
                return found;
        }
    }
}

// The calling thread's parser, set to `language`. A parser keeps its working memory from one parse
// to the next, so a search over many files allocates far less with one parser per thread than with
// one per file; the threads' allocations then also meet less in the allocator.
vantorel_core::Result<detail::Parser*> thread_parser(const TSLanguage* language) {
    thread_local std::optional<detail::Parser> parser;
    thread_local const TSLanguage* parser_language = nullptr;
    if (!parser || parser_language != language) {
        parser.reset();
        parser_language = nullptr;
        auto made = detail::Parser::create(language);
        if (!made)
            return made.error();
        parser.emplace(std::move(*made));
        parser_language = language;
    }
    return &*parser;
}

// A pattern compiled once for every file of a search, with the texts a file must hold to match.
struct CompiledPattern {
    vantorel_core::Result<PatternNode> node;
    std::vector<std::string> texts;

    CompiledPattern(std::string_view pattern, const TSLanguage* language)
        : node(detail::compile_pattern(pattern, language)) {
        if (node) texts = detail::required_texts(*node);
    }
};

// Whether the source holds every text; most files of a tree lack the rarest word of a pattern, and
// looking for it costs far less than parsing them.
bool holds_every_text(std::string_view source, const std::vector<std::string>& texts) {
    return std::all_of(texts.begin(), texts.end(),
                       [source](const std::string& text) { return source.find(text) != std::string_view::npos; });
}

// The search of one file with a pattern compiled once for every file (or the error compiling it
// gave). The failures come in the order `astgrep_search` documents: reading, the pattern, the
// language, parsing.

FileOutcome search_file(const CompiledPattern& pattern, const TSLanguage* language, std::string_view path) {
    const vantorel_core::Result<PatternNode>& compiled = pattern.node;
    const std::string file(path);
    const std::optional<std::string> source = read_source(file);
    if (!source) {
        return Error{fmt::format("파일 읽기 실패: {}", path)};
    }
    if (!compiled)
        return compiled.error();

    auto parser = thread_parser(language);
    if (!parser)
        return parser.error();
    if (!holds_every_text(*source, pattern.texts))
        return std::vector<AstMatch>{};
    const std::optional<detail::Tree> tree = (*parser)->parse(*source);
    if (!tree)
        return Error{fmt::format("소스 파싱 실패: {}", path)};

    std::vector<Found> found = collect_matches(*compiled, *source, tree->root());
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.line < b.line; });
    std::vector<AstMatch> matches;
    for (Found& one : found) {
        if (!matches.empty() && matches.back().line == one.line)
            continue;
        matches.push_back({file, one.line, std::move(one.text)});
    }
    return matches;
}

}  // namespace

vantorel_core::Result<std::vector<AstMatch>> astgrep_search(std::string_view pattern,
                                                            const TSLanguage* language,
                                                            std::string_view path) {
    return search_file(CompiledPattern(pattern, language), language, path);
}

void astgrep_search_tree(std::string_view pattern, const TSLanguage* language, std::string_view start,
                         const std::function<bool(std::string_view path)>& wanted,
                         const std::function<bool(std::string_view path, FileOutcome& outcome)>& take,
                         const std::function<bool()>& stop) {
    namespace walk = platform::walk;
    const CompiledPattern compiled(pattern, language);
    const std::shared_ptr<vantorel_core::WorkPool> pool = vantorel_core::file_pool();
    // Source files differ in size by hundreds of times: each file goes to the next free thread,
    // and many run ahead, so that a large file at the head of the order does not leave the other
    // threads without work. Not without bound: what runs ahead of a caller that ends the search is
    // wasted.
    vantorel_core::OrderedItems<std::string, FileOutcome> ahead(
        *pool, [&compiled, language](const std::string& path) { return search_file(compiled, language, path); }, 32);
    bool ended = false;
    auto stopped = [&] {
        if (stop && stop()) ended = true;
        return ended;
    };
    auto take_oldest = [&] {
        auto [path, outcome] = ahead.take();
        ended = !take(path, outcome);
    };
    walk::walk(start, walk::structural_search_options(), [&](const walk::WalkEntry& entry) {
        if (stopped())
            return walk::WalkControl::Stop;
        if (entry.kind != walk::EntryKind::File || !wanted(entry.path))
            return walk::WalkControl::Continue;
        // Outcomes are handed over as they come, so that a caller that has enough ends the walk soon.
        while ((ahead.full() || ahead.ready()) && !stopped())
            take_oldest();
        if (ended)
            return walk::WalkControl::Stop;
        ahead.put(std::string(entry.path));
        return walk::WalkControl::Continue;
    });
    while (!ahead.empty() && !stopped())
        take_oldest();
}

}  // namespace astgrep
