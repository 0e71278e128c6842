#pragma once
// A parsed HTML5 document and the CSS selectors the program queries it with: type and class selectors,
// compounds of them ("div.result"), descendant combinations ("h2 a") and comma lists. Matches come in
// document order. `Node` is the plain tree view beside it: every node with its kind, children and parent.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::html {

class Selector;

enum class NodeKind : std::uint8_t {
    Document,
    Element,  // templates count as elements
    Text,     // white-space and CDATA text count as text
    Comment,
    Other,
};

// One attribute as written in the source: its local name and its value (character references decoded).
struct Attribute {
    std::string_view name;
    std::string_view value;
};

// A view of any node of a parsed document; valid while its document lives. Cheap to copy.
class Node {
public:
    explicit Node(const void* node) : node_(node) {}

    NodeKind kind() const;
    bool is_element() const { return kind() == NodeKind::Element; }

    std::size_t child_count() const;
    Node child(std::size_t index) const;  // index < child_count()
    std::vector<Node> children() const;
    std::optional<Node> parent() const;

    // A text node's text; empty for every other kind.
    std::string_view text() const;
    // An element's local name in lower case (unknown tags from their source text); empty for other kinds.
    std::string name() const;
    // An element's attributes in source order; none for other kinds.
    std::size_t attribute_count() const;
    Attribute attribute_at(std::size_t index) const;  // index < attribute_count()
    // The value of the first attribute whose local name equals `name` byte for byte.
    std::optional<std::string_view> attribute(std::string_view name) const;

    const void* native() const { return node_; }
    bool operator==(const Node& other) const { return node_ == other.node_; }

private:
    const void* node_;
};

// A view of one element; valid while its document lives.
class Element {
public:
    explicit Element(const void* node) : node_(node) {}

    // The lower-case tag name.
    std::string tag() const;
    std::optional<std::string> attribute(std::string_view name) const;
    bool has_class(std::string_view name) const;
    // The text of every descendant text node, in document order, joined without separators.
    std::string text() const;

    // Descendants (not the element itself) that match, in document order.
    std::vector<Element> select(const Selector& selector) const;
    std::optional<Element> select_first(const Selector& selector) const;

    std::optional<Element> parent() const;
    const void* native() const { return node_; }
    bool operator==(const Element& other) const { return node_ == other.node_; }

private:
    const void* node_;
};

class Document {
public:
    static Document parse(std::string_view html);
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    Element root() const;
    // The document node: the root of the node view, parent of the doctype and the html element.
    Node document_node() const;
    std::vector<Element> select(const Selector& selector) const;

private:
    struct Parsed;
    explicit Document(std::unique_ptr<Parsed> parsed);
    std::unique_ptr<Parsed> parsed_;
};

class Selector {
public:
    // nullopt for a selector outside the supported forms.
    static std::optional<Selector> parse(std::string_view text);
    bool matches(const Element& element) const;

private:
    struct Compound {
        std::string tag;  // empty: any
        std::vector<std::string> classes;
    };
    // One alternative of the list: compounds from the outermost ancestor to the element itself.
    using Chain = std::vector<Compound>;
    static bool matches_compound(const Compound& compound, const Element& element);
    static bool matches_chain(const Chain& chain, const Element& element);

    std::vector<Chain> alternatives_;
};

}  // namespace platform::html
