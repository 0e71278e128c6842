/*
 * Turns a node into markup by walking the tree depth first over a stack of frames. open_node
 * writes what precedes a node's children and reports whether a frame is needed; when a frame runs
 * out of children, close_node writes the end tag. Names come from the Node handle in lower case,
 * while namespaces, attributes and comment text are read from the gumbo node beneath it.
 */
#include "platform/html/serialize.hpp"

#include <gumbo.h>

#include <cstring>
#include <vector>

namespace platform::html {

namespace {

const GumboNode* as_gumbo(Node node) { return static_cast<const GumboNode*>(node.native()); }

bool is_void_element(const GumboNode* node, std::string_view name) {
    // An SVG or MathML element that shares one of these names still gets an end tag.
    if (node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
    static constexpr std::string_view void_names[] = {
        "area", "base", "basefont", "bgsound", "br",    "col",   "embed",  "frame", "hr",
        "img",  "input", "keygen",  "link",    "meta", "param", "source", "track", "wbr",
    };
    for (std::string_view v : void_names)
        if (v == name) return true;
    return false;
}

std::string qualified_name(const GumboNode* node, const std::string& lower_name) {
    if (node->v.element.tag_namespace == GUMBO_NAMESPACE_SVG) {
        GumboStringPiece piece{lower_name.data(), lower_name.size()};
        // The lookup gives null for a name without a mixed-case form: "lineargradient" becomes
        // "linearGradient", "path" stays as it is.
        if (const char* mixed = gumbo_normalize_svg_tagname(&piece)) return mixed;
    }
    return lower_name;
}

// gumbo has already decoded the entities, so they must be put back here. Attribute values are
// written in double quotes, which is why a quote is escaped just there.
void append_escaped(std::string& out, std::string_view text, bool attribute) {
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<':
            if (attribute) out += c;
            else out += "&lt;";
            break;
        case '>':
            if (attribute) out += c;
            else out += "&gt;";
            break;
        case '"':
            if (attribute) out += "&quot;";
            else out += c;
            break;
        default: out += c; break;
        }
    }
}

void append_attribute(std::string& out, const GumboAttribute* attr) {
    out += ' ';
    switch (attr->attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK: out += "xlink:"; break;
    case GUMBO_ATTR_NAMESPACE_XML: out += "xml:"; break;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
        // gumbo stores "xlink:href" as "href" plus a namespace, so the prefix is added again; a
        // plain xmlns carries this namespace too and must not become "xmlns:xmlns".
        if (std::strcmp(attr->name, "xmlns") != 0) out += "xmlns:";
        break;
    default: break;
    }
    out += attr->name;
    out += "=\"";
    append_escaped(out, attr->value, true);
    out += '"';
}

// Writes the start of `node`; true when its children and end tag follow.
bool open_node(std::string& out, Node node) {
    const GumboNode* raw = as_gumbo(node);
    switch (node.kind()) {
    case NodeKind::Text: append_escaped(out, node.text(), false); return false;
    case NodeKind::Comment:
        out += "<!--";
        // Read from the gumbo node because Node::text() is empty for a comment.
        out += raw->v.text.text;
        out += "-->";
        return false;
    case NodeKind::Document: return true;
    case NodeKind::Element: break;
    case NodeKind::Other: return false;
    }
    const std::string name = qualified_name(raw, node.name());
    out += '<';
    out += name;
    const GumboVector& attributes = raw->v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) append_attribute(out, static_cast<const GumboAttribute*>(attributes.data[i]));
    out += '>';
    return !is_void_element(raw, node.name());
}

void close_node(std::string& out, Node node) {
    if (node.kind() != NodeKind::Element) return;
    out += "</";
    out += qualified_name(as_gumbo(node), node.name());
    out += '>';
}

}  // namespace

std::string serialize(Node node) {
    // Depth first with an explicit stack, so deeply nested markup cannot exhaust the call stack.
    std::string out;
    struct Frame {
        Node node;
        std::size_t next_child;
    };
    std::vector<Frame> stack;
    if (open_node(out, node)) stack.push_back({node, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next_child == top.node.child_count()) {
            close_node(out, top.node);
            stack.pop_back();
            continue;
        }
        // The child is copied out and the index advanced before the push, since push_back may move
        // the frames and leave top dangling.
        const Node child = top.node.child(top.next_child++);
        if (open_node(out, child)) stack.push_back({child, 0});
    }
    return out;
}

}  // namespace platform::html
