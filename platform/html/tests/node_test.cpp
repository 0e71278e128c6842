#include <sys/resource.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/html/document.hpp"

namespace platform::html {
namespace {

// The first element named `name` below `node`, depth first.
std::optional<Node> find_element(Node node, std::string_view name) {
    for (Node child : node.children()) {
        if (child.is_element() && child.name() == name) return child;
        if (auto found = find_element(child, name)) return found;
    }
    return std::nullopt;
}

Node body_of(const Document& doc) {
    auto body = find_element(doc.document_node(), "body");
    if (!body) throw std::runtime_error("no body");
    return *body;
}

TEST(HtmlNodes, DocumentNodeHoldsTheHtmlElement) {
    Document doc = Document::parse("<!DOCTYPE html><p>x</p>");
    Node root = doc.document_node();
    EXPECT_EQ(root.kind(), NodeKind::Document);
    EXPECT_FALSE(root.parent().has_value());
    ASSERT_EQ(root.child_count(), 1u);  // gumbo keeps the doctype on the document, not as a child
    EXPECT_EQ(root.child(0).name(), "html");
    EXPECT_EQ(*root.child(0).parent(), root);
    EXPECT_EQ(root.name(), "");
}

TEST(HtmlNodes, KindsNamesAndTextOfChildren) {
    Document doc = Document::parse(
        "<body>Hello <!-- note --><b>bold</b>   <template><i>t</i></template><MyWidget>w</MyWidget>"
        "<svg viewBox='0 0 10 10'><linearGradient id=g></linearGradient><![CDATA[raw]]></svg></body>");
    Node body = body_of(doc);
    std::vector<Node> children = body.children();
    struct Expected {
        NodeKind kind;
        std::string name;
        std::string text;
    };
    const std::vector<Expected> expected = {
        {NodeKind::Text, "", "Hello "},
        {NodeKind::Comment, "", ""},
        {NodeKind::Element, "b", ""},
        {NodeKind::Text, "", "   "},  // white space only
        {NodeKind::Element, "template", ""},
        {NodeKind::Element, "mywidget", ""},  // unknown tag from its source text, lower-cased
        {NodeKind::Element, "svg", ""},
    };
    ASSERT_EQ(children.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(children[i].kind(), expected[i].kind);
        EXPECT_EQ(children[i].name(), expected[i].name);
        EXPECT_EQ(children[i].text(), expected[i].text);
        EXPECT_EQ(*children[i].parent(), body);
    }
    // Template content is reachable as the template's children.
    ASSERT_EQ(children[4].child_count(), 1u);
    EXPECT_EQ(children[4].child(0).name(), "i");

    // Foreign content: the svg keeps its element children; CDATA counts as text.
    Node svg = children[6];
    ASSERT_EQ(svg.child_count(), 2u);
    EXPECT_EQ(svg.child(0).kind(), NodeKind::Element);
    EXPECT_EQ(svg.child(0).name(), "lineargradient");
    EXPECT_EQ(svg.child(1).kind(), NodeKind::Text);
    EXPECT_EQ(svg.child(1).text(), "raw");
}

TEST(HtmlNodes, AttributesInSourceOrderFirstNameWins) {
    Document doc = Document::parse("<body><div id=main data-x='a &amp; b' class=\"c\" id=second>x</div></body>");
    Node div = body_of(doc).child(0);
    ASSERT_EQ(div.attribute_count(), 3u);  // the repeated id is dropped by the parser
    EXPECT_EQ(div.attribute_at(0).name, "id");
    EXPECT_EQ(div.attribute_at(1).name, "data-x");
    EXPECT_EQ(div.attribute_at(1).value, "a & b");
    EXPECT_EQ(div.attribute_at(2).name, "class");
    EXPECT_EQ(div.attribute("id"), "main");
    EXPECT_EQ(div.attribute("ID"), std::nullopt);  // exact comparison
    EXPECT_EQ(div.attribute("missing"), std::nullopt);
    // Other kinds have no attributes.
    EXPECT_EQ(div.child(0).attribute_count(), 0u);
    EXPECT_EQ(div.child(0).attribute("id"), std::nullopt);
}

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(HtmlNodes, DeeplyUnclosedElementsParseWithoutGrowingMemoryWithTheSquareOfTheDepth) {
    constexpr int depth = 20000;
    std::string html;
    for (int i = 0; i < depth; ++i) html += "<div>";
    const long before = peak_rss_kib();
    Document doc = Document::parse(html);
    const long grown_mib = (peak_rss_kib() - before) / 1024;
    // Recording parse errors made this take more than 3 GB; the tree itself needs a few MB.
    EXPECT_LT(grown_mib, 512);

    // Every div is nested in the one before it.
    Node node = body_of(doc);
    int divs = 0;
    while (node.child_count() == 1 && node.child(0).name() == "div") {
        node = node.child(0);
        ++divs;
    }
    EXPECT_EQ(divs, depth);
}

}  // namespace
}  // namespace platform::html
