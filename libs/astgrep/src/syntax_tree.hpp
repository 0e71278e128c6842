#pragma once
// Owning wrappers around the tree-sitter parser and tree, shared by the pattern compiler and the
// search.

#include <tree_sitter/api.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace astgrep::detail {

class Tree {
  public:
    explicit Tree(TSTree* tree) : tree_(tree) {}
    ~Tree();
    Tree(Tree&& other) noexcept : tree_(other.tree_) { other.tree_ = nullptr; }
    Tree& operator=(Tree&&) = delete;
    Tree(const Tree&) = delete;

    TSNode root() const { return ts_tree_root_node(tree_); }

  private:
    TSTree* tree_;
};

class Parser {
  public:
    // A parser for the language, or the library's language error when its ABI version lies
    // outside what this build of tree-sitter reads (13 to 15) or the parser refuses it.
    static vantorel_core::Result<Parser> create(const TSLanguage* language);
    ~Parser();
    Parser(Parser&& other) noexcept : parser_(other.parser_) { other.parser_ = nullptr; }
    Parser& operator=(Parser&&) = delete;
    Parser(const Parser&) = delete;

    // The whole text parsed as UTF-8; no tree when the parser gives none.
    std::optional<Tree> parse(std::string_view text);

  private:
    explicit Parser(TSParser* parser) : parser_(parser) {}
    TSParser* parser_;
};

// A tree cursor that is deleted with its scope; reset to a node to list that node's children.
class Cursor {
  public:
    explicit Cursor(TSNode node) : cursor_(ts_tree_cursor_new(node)) {}
    ~Cursor() { ts_tree_cursor_delete(&cursor_); }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    TSTreeCursor* get() { return &cursor_; }
    // All children of the node, named and anonymous, in source order.
    void children_of(TSNode node, std::vector<TSNode>& out);

  private:
    TSTreeCursor cursor_;
};

inline std::string_view node_text(std::string_view source, TSNode node) {
    const std::size_t start = ts_node_start_byte(node);
    const std::size_t end = ts_node_end_byte(node);
    if (start >= end || end > source.size())
        return {};
    return source.substr(start, end - start);
}

}  // namespace astgrep::detail
