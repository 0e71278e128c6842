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

// Metavariable name to the exact source text it stands for, within one attempted match.
class Bindings {
  public:
    const std::string_view* find(std::string_view name) const {
        for (const auto& [bound_name, text] : entries_) {
            if (bound_name == name)
                return &text;
        }
        return nullptr;
    }
    void set(std::string_view name, std::string_view text) {
        for (auto& [bound_name, bound_text] : entries_) {
            if (bound_name == name) {
                bound_text = text;
                return;
            }
        }
        entries_.emplace_back(name, text);
    }
    void merge_from(const Bindings& other) {
        for (const auto& [name, text] : other.entries_)
            set(name, text);
    }

  private:
    std::vector<std::pair<std::string_view, std::string_view>> entries_;
};

class Matcher {
  public:
    Matcher(std::string_view source, TSNode root, const PatternNode& root_pattern)
        : source_(source),
          cursor_(root),
          root_pattern_(&root_pattern),
          root_types_(ts_language_symbol_count(ts_node_language(root)), Known::Unknown) {}

    bool node_matches(const PatternNode& pattern, TSNode node, Bindings& bindings, std::size_t depth = 0) {
        switch (pattern.kind) {
            case PatternNode::Kind::Many:
                return true;
            case PatternNode::Kind::Meta: {
                const std::string_view text = node_text(source_, node);
                if (const std::string_view* bound = bindings.find(pattern.text))
                    return *bound == text;
                bindings.set(pattern.text, text);
                return true;
            }
            case PatternNode::Kind::Node:
                break;
        }
        if (!has_type(pattern, node))
            return false;
        if (pattern.children.empty())
            return true;
        // One list of children per level of the pattern, kept for the whole search: the walk asks
        // this of every node, and a fresh list each time would allocate for most of them.
        if (depth == children_.size())
            children_.emplace_back();
        std::vector<TSNode>& children = children_[depth];
        cursor_.children_of(node, children);
        return match_children(pattern.children, 0, children, 0, bindings, depth + 1);
    }

  private:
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

    // Pattern children from `j` against nodes from `i`: each pattern child takes the first node
    // it matches, skipping others; `$$$` tries every split point of the remaining nodes.
    bool match_children(const std::vector<PatternNode>& patterns, std::size_t j,
                        const std::vector<TSNode>& nodes, std::size_t i, Bindings& bindings,
                        std::size_t depth) {
        if (j >= patterns.size())
            return true;
        while (i < nodes.size()) {
            const PatternNode& pattern = patterns[j];
            if (pattern.kind == PatternNode::Kind::Many) {
                if (j + 1 == patterns.size())
                    return true;
                for (std::size_t k = i; k <= nodes.size(); ++k) {
                    Bindings rest;
                    if (match_children(patterns, j + 1, nodes, k, rest, depth)) {
                        bindings.merge_from(rest);
                        return true;
                    }
                }
                return false;
            }
            std::size_t k = i;
            while (k < nodes.size() && !node_matches(pattern, nodes[k], bindings, depth))
                ++k;
            if (k == nodes.size())
                return false;
            i = k + 1;
            if (++j == patterns.size())
                return true;
        }
        return std::all_of(patterns.begin() + static_cast<std::ptrdiff_t>(j), patterns.end(),
                           [](const PatternNode& p) { return p.kind == PatternNode::Kind::Many; });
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

// The search of one file with a pattern compiled once for every file (or the error compiling it
// gave). The failures come in the order `astgrep_search` documents: reading, the pattern, the
// language, parsing.
FileOutcome search_file(const vantorel_core::Result<PatternNode>& compiled, const TSLanguage* language,
                        std::string_view path) {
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
    return search_file(detail::compile_pattern(pattern, language), language, path);
}

void astgrep_search_tree(std::string_view pattern, const TSLanguage* language, std::string_view start,
                         const std::function<bool(std::string_view path)>& wanted,
                         const std::function<bool(std::string_view path, FileOutcome& outcome)>& take) {
    namespace walk = platform::walk;
    const vantorel_core::Result<PatternNode> compiled = detail::compile_pattern(pattern, language);
    const std::shared_ptr<vantorel_core::WorkPool> pool = vantorel_core::file_pool();
    // Source files differ in size by hundreds of times: each file goes to the next free thread,
    // and many run ahead, so that a large file at the head of the order does not leave the other
    // threads without work. Not without bound: what runs ahead of a caller that ends the search is
    // wasted.
    vantorel_core::OrderedItems<std::string, FileOutcome> ahead(
        *pool, [&compiled, language](const std::string& path) { return search_file(compiled, language, path); }, 32);
    bool ended = false;
    auto take_oldest = [&] {
        auto [path, outcome] = ahead.take();
        ended = !take(path, outcome);
    };
    walk::walk(start, walk::structural_search_options(), [&](const walk::WalkEntry& entry) {
        if (entry.kind != walk::EntryKind::File || !wanted(entry.path))
            return walk::WalkControl::Continue;
        while (ahead.full() && !ended)
            take_oldest();
        if (ended)
            return walk::WalkControl::Stop;
        ahead.put(std::string(entry.path));
        return walk::WalkControl::Continue;
    });
    while (!ahead.empty() && !ended)
        take_oldest();
}

}  // namespace astgrep
