/*
 * Owns the tree-sitter parser and tree handles and feeds source text to the parser. Parser::create
 * hands out a parser only once the grammar's ABI version is in range and the language is set, so
 * parse can rely on both. The resulting tree holds byte offsets rather than text, so callers keep
 * the source to read a node's text.
 */
#include "syntax_tree.hpp"

#include <fmt/core.h>

namespace astgrep::detail {
namespace {

// The ABI versions this build reads: the oldest grammar layout the runtime still understands up to
// the one it was released with.
constexpr std::uint32_t oldest_abi = 13;
constexpr std::uint32_t newest_abi = 15;
// Stops the build if the tree-sitter header covers less than 13 to 15, so a version accepted in
// create is one the runtime reads.
static_assert(TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION <= oldest_abi &&
              TREE_SITTER_LANGUAGE_VERSION >= newest_abi);

vantorel_core::Error language_error(std::uint32_t version) {
    return {fmt::format("Incompatible language version {}. Expected minimum {}, maximum {}", version,
                        oldest_abi, newest_abi)};
}

void release(TSParser* parser) {
    ts_parser_print_dot_graphs(parser, -1);
    ts_parser_set_logger(parser, TSLogger{nullptr, nullptr});
    ts_parser_delete(parser);
}

struct InputText {
    std::string_view text;
};

// Hands over everything from the offset on in one piece: for 10 bytes and offset 4 it reports 6.
// Zero bytes tell the parser that the input has ended. The 32-bit cast fits because parse refuses
// longer texts.
const char* read_from(void* payload, std::uint32_t byte_index, TSPoint, std::uint32_t* bytes_read) {
    const std::string_view text = static_cast<InputText*>(payload)->text;
    if (byte_index >= text.size()) {
        *bytes_read = 0;
        return "";
    }
    *bytes_read = static_cast<std::uint32_t>(text.size() - byte_index);
    return text.data() + byte_index;
}

}  // namespace

Tree::~Tree() {
    if (tree_ != nullptr)
        ts_tree_delete(tree_);
}

vantorel_core::Result<Parser> Parser::create(const TSLanguage* language) {
    TSParser* parser = ts_parser_new();
    const std::uint32_t version = language == nullptr ? 0 : ts_language_abi_version(language);
    // A null language counts as version 0, so it fails the first test and never reaches
    // ts_parser_set_language.
    if (version < oldest_abi || version > newest_abi || !ts_parser_set_language(parser, language)) {
        release(parser);
        return language_error(version);
    }
    return Parser(parser);
}

Parser::~Parser() {
    if (parser_ != nullptr)
        release(parser_);
}

std::optional<Tree> Parser::parse(std::string_view text) {
    // The runtime addresses the text with 32-bit offsets.
    if (text.size() > UINT32_MAX)
        return std::nullopt;
    InputText input{text};
    const TSInput source{&input, read_from, TSInputEncodingUTF8, nullptr};
    const TSParseOptions options{nullptr, nullptr};
    TSTree* tree = ts_parser_parse_with_options(parser_, nullptr, source, options);
    if (tree == nullptr)
        return std::nullopt;
    return Tree(tree);
}

void Cursor::children_of(TSNode node, std::vector<TSNode>& out) {
    out.clear();
    out.reserve(ts_node_child_count(node));
    // The reset makes the node the cursor's root, so the sibling steps below stay among its
    // children.
    ts_tree_cursor_reset(&cursor_, node);
    if (!ts_tree_cursor_goto_first_child(&cursor_))
        return;
    do {
        out.push_back(ts_tree_cursor_current_node(&cursor_));
    } while (ts_tree_cursor_goto_next_sibling(&cursor_));
}

}  // namespace astgrep::detail
