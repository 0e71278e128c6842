#pragma once
// A parsed HTML5 document and the CSS selectors the program queries it with: type and class selectors,
// compounds of them ("div.result"), descendant combinations ("h2 a") and comma lists. Matches come in
// document order.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::html {

class Selector;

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
