/*
 * Reads HTML through gumbo and hands the tree out as light handles that can be walked node by node
 * or searched with a small subset of CSS selectors. Document::parse keeps its own copy of the
 * source next to the tree built from it, and Node and Element carry just a pointer into that tree,
 * so a handle must not outlive its Document. Selector::parse turns text into alternatives, each a
 * chain of compounds; select then walks the descendants in document order and tests each one by
 * climbing its parents.
 */
#include "platform/html/document.hpp"

#include <gumbo.h>

#include <cctype>

namespace platform::html {

namespace {

const GumboNode* as_node(const void* node) { return static_cast<const GumboNode*>(node); }

// Comments add nothing, and the pieces are joined without a separator: "T" followed by a b element
// holding "wo" gives "Two".
void collect_text(const GumboNode* node, std::string& out) {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
        out += node->v.text.text;
        return;
    }
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE && node->type != GUMBO_NODE_DOCUMENT)
        return;
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) collect_text(static_cast<const GumboNode*>(children.data[i]), out);
}

// Visits the element descendants of `node` in document order; stops when `visit` returns false.
template <class Visit>
bool walk_descendants(const GumboNode* node, Visit&& visit) {
    const GumboVector* children = nullptr;
    if (node->type == GUMBO_NODE_DOCUMENT) children = &node->v.document.children;
    else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) children = &node->v.element.children;
    if (children == nullptr) return true;
    for (unsigned i = 0; i < children->length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children->data[i]);
        if (child->type != GUMBO_NODE_ELEMENT && child->type != GUMBO_NODE_TEMPLATE) continue;
        if (!visit(Element(child))) return false;
        // The visit comes before the descent, which is what makes this document order; a false
        // from any depth travels up through each level and ends the whole walk.
        if (!walk_descendants(child, visit)) return false;
    }
    return true;
}

const GumboVector* child_vector(const GumboNode* node) {
    if (node->type == GUMBO_NODE_DOCUMENT) return &node->v.document.children;
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) return &node->v.element.children;
    return nullptr;
}

bool is_element_node(const GumboNode* node) {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// The lower-case local name of an element; unknown tags are read from their source text.
std::string element_tag(const GumboNode* node) {
    if (!is_element_node(node)) return {};
    if (node->v.element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(node->v.element.tag);
    GumboStringPiece original = node->v.element.original_tag;
    // Trims a copy of the piece in place, from the whole source tag down to the bare name, such as
    // "MyWidget". The piece is not zero-terminated, hence the explicit length below.
    gumbo_tag_from_original_text(&original);
    std::string name(original.data, original.length);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

bool is_identifier_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

NodeKind Node::kind() const {
    switch (as_node(node_)->type) {
    case GUMBO_NODE_DOCUMENT: return NodeKind::Document;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: return NodeKind::Element;
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA: return NodeKind::Text;
    case GUMBO_NODE_COMMENT: return NodeKind::Comment;
    default: return NodeKind::Other;
    }
}

std::size_t Node::child_count() const {
    const GumboVector* children = child_vector(as_node(node_));
    return children == nullptr ? 0 : children->length;
}

// Needs index < child_count(): there is no bounds check, and for a text or comment node the vector
// is null.
Node Node::child(std::size_t index) const { return Node(child_vector(as_node(node_))->data[index]); }

std::vector<Node> Node::children() const {
    std::vector<Node> out;
    const std::size_t count = child_count();
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) out.push_back(child(i));
    return out;
}

std::optional<Node> Node::parent() const {
    const GumboNode* parent = as_node(node_)->parent;
    if (parent == nullptr) return std::nullopt;
    return Node(parent);
}

std::string_view Node::text() const {
    const GumboNode* node = as_node(node_);
    if (kind() != NodeKind::Text || node->v.text.text == nullptr) return {};
    return node->v.text.text;
}

std::string Node::name() const { return element_tag(as_node(node_)); }

std::size_t Node::attribute_count() const {
    const GumboNode* node = as_node(node_);
    return is_element_node(node) ? node->v.element.attributes.length : 0;
}

Attribute Node::attribute_at(std::size_t index) const {
    const auto* attr = static_cast<const GumboAttribute*>(as_node(node_)->v.element.attributes.data[index]);
    return {attr->name, attr->value};
}

std::optional<std::string_view> Node::attribute(std::string_view name) const {
    const std::size_t count = attribute_count();
    for (std::size_t i = 0; i < count; ++i) {
        Attribute attr = attribute_at(i);
        if (attr.name == name) return attr.value;
    }
    return std::nullopt;
}

std::string Element::tag() const { return element_tag(as_node(node_)); }

std::optional<std::string> Element::attribute(std::string_view name) const {
    const GumboNode* node = as_node(node_);
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) return std::nullopt;
    // gumbo_get_attribute ignores ASCII case, unlike Node::attribute, and needs a zero-terminated
    // name, which a string_view does not promise.
    const GumboAttribute* found = gumbo_get_attribute(&node->v.element.attributes, std::string(name).c_str());
    if (found == nullptr) return std::nullopt;
    return std::string(found->value);
}

bool Element::has_class(std::string_view name) const {
    auto classes = attribute("class");
    if (!classes) return false;
    std::string_view list = *classes;
    std::size_t at = 0;
    while (at < list.size()) {
        while (at < list.size() && std::isspace(static_cast<unsigned char>(list[at]))) ++at;
        std::size_t end = at;
        while (end < list.size() && !std::isspace(static_cast<unsigned char>(list[end]))) ++end;
        // Whole words are compared, with case: "x result__a" yields "x" and then "result__a".
        // After trailing white space the last round has end == at, and the check keeps that empty
        // word from matching an empty name.
        if (end > at && list.substr(at, end - at) == name) return true;
        at = end;
    }
    return false;
}

std::string Element::text() const {
    std::string out;
    collect_text(as_node(node_), out);
    return out;
}

// The element itself is not a candidate, just its descendants. The ancestors a selector names may
// lie outside it, though, because matches climbs on up the tree.
std::vector<Element> Element::select(const Selector& selector) const {
    std::vector<Element> out;
    walk_descendants(as_node(node_), [&](Element e) {
        if (selector.matches(e)) out.push_back(e);
        return true;
    });
    return out;
}

std::optional<Element> Element::select_first(const Selector& selector) const {
    std::optional<Element> out;
    walk_descendants(as_node(node_), [&](Element e) {
        if (!selector.matches(e)) return true;
        out = e;
        return false;
    });
    return out;
}

std::optional<Element> Element::parent() const {
    const GumboNode* parent = as_node(node_)->parent;
    if (parent == nullptr || (parent->type != GUMBO_NODE_ELEMENT && parent->type != GUMBO_NODE_TEMPLATE))
        return std::nullopt;
    return Element(parent);
}

struct Document::Parsed {
    std::string source;  // gumbo keeps pointers into it
    GumboOutput* output = nullptr;
    // Runs before the source string is destroyed, so the tree does not outlive the text it points
    // into. The default options fit because parse changes just max_errors and leaves the allocator
    // as it was.
    ~Parsed() {
        if (output != nullptr) gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
};

Document::Document(std::unique_ptr<Parsed> parsed) : parsed_(std::move(parsed)) {}
// A move hands over the pointer and leaves Parsed where it is, so handles taken earlier stay valid
// with the new owner.
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Document Document::parse(std::string_view html) {
    auto parsed = std::make_unique<Parsed>();
    // The copy has to be in its final place before the parse: moving a short string afterwards
    // could change the address of its characters and leave gumbo's pointers dangling.
    parsed->source = std::string(html);
    // No parse errors are kept: nothing reads them, and gumbo copies the whole stack of open elements into
    // each one, so recording them costs memory that grows with the square of the nesting depth.
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    parsed->output = gumbo_parse_with_options(&options, parsed->source.data(), parsed->source.size());
    return Document(std::move(parsed));
}

// The handle wraps the document node rather than the html element, so a select from here can
// return html itself.
Element Document::root() const { return Element(parsed_->output->document); }

Node Document::document_node() const { return Node(parsed_->output->document); }

std::vector<Element> Document::select(const Selector& selector) const { return root().select(selector); }

// Commas separate alternatives and spaces separate the compounds of a chain: "li.b_algo h2 a"
// becomes one chain of three, the last being the element looked for. Other syntax refuses the
// whole selector instead of being skipped.
std::optional<Selector> Selector::parse(std::string_view text) {
    Selector selector;
    std::size_t at = 0;
    Chain chain;
    auto finish_chain = [&]() {
        if (chain.empty()) return false;
        selector.alternatives_.push_back(std::move(chain));
        chain.clear();
        return true;
    };
    while (at <= text.size()) {
        while (at < text.size() && text[at] == ' ') ++at;
        if (at == text.size()) break;
        if (text[at] == ',') {
            if (!finish_chain()) return std::nullopt;
            ++at;
            continue;
        }
        Compound compound;
        std::size_t start = at;
        while (at < text.size() && is_identifier_char(text[at])) ++at;
        compound.tag = std::string(text.substr(start, at - start));
        // Tags are lowered to agree with element_tag; class names keep their case.
        for (char& c : compound.tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        while (at < text.size() && text[at] == '.') {
            std::size_t name_start = ++at;
            while (at < text.size() && is_identifier_char(text[at])) ++at;
            if (at == name_start) return std::nullopt;
            compound.classes.emplace_back(text.substr(name_start, at - name_start));
        }
        // Reached by a character that can start neither a tag nor a class, such as the ">" in "div
        // > p" or the "#" in "#id".
        if (compound.tag.empty() && compound.classes.empty()) return std::nullopt;
        if (at < text.size() && text[at] != ' ' && text[at] != ',') return std::nullopt;
        chain.push_back(std::move(compound));
    }
    if (!finish_chain()) return std::nullopt;
    return selector;
}

bool Selector::matches_compound(const Compound& compound, const Element& element) {
    if (!compound.tag.empty() && element.tag() != compound.tag) return false;
    for (const std::string& name : compound.classes)
        if (!element.has_class(name)) return false;
    return true;
}

// parse stores no empty chain, so back() is valid. For "li.b_algo h2 a" on a matching link, needed
// starts at 2, drops to 1 at the h2 and to 0 at the li.
bool Selector::matches_chain(const Chain& chain, const Element& element) {
    if (!matches_compound(chain.back(), element)) return false;
    // The remaining compounds must match ancestors in order, nearest last (greedy from the element up).
    std::size_t needed = chain.size() - 1;
    std::optional<Element> ancestor = element.parent();
    while (needed > 0 && ancestor) {
        // Taking the nearest match loses nothing, as it leaves the most ancestors for the
        // compounds still open. One ancestor satisfies at most one compound, so "div div" needs
        // two.
        if (matches_compound(chain[needed - 1], *ancestor)) --needed;
        ancestor = ancestor->parent();
    }
    return needed == 0;
}

// The first chain that fits ends the test, so select lists an element once even when several
// alternatives fit it.
bool Selector::matches(const Element& element) const {
    for (const Chain& chain : alternatives_)
        if (matches_chain(chain, element)) return true;
    return false;
}

}  // namespace platform::html
