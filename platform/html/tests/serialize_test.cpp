/*
 * Parses markup, finds one element by name and compares its serialised form with the expected
 * text, then checks a very deep tree by length alone. Each Document stays in scope while its
 * element is used, because the handle points into its tree.
 */
#include "platform/html/serialize.hpp"

#include <gtest/gtest.h>

namespace platform::html {
namespace {

// Looks at a child before its descendants, so the first match in document order wins; an element
// name has to be given in lower case.
std::optional<Node> find_element(Node node, std::string_view name) {
    for (Node child : node.children()) {
        if (child.is_element() && child.name() == name) return child;
        if (auto found = find_element(child, name)) return found;
    }
    return std::nullopt;
}

TEST(HtmlSerialize, ElementsTextAndAttributes) {
    struct Case {
        const char* html;
        const char* tag;
        const char* markup;
    };
    // Input and output differ where the form is normalised: quotes become double, viewbox regains
    // its capital, and the self-closed path gets an end tag.
    const Case cases[] = {
        {"<div id=a class='b c' title='x &quot;q&quot; &amp; <y>'>1 &lt; 2 &amp;&amp; 3 &gt; 2</div>", "div",
         "<div id=\"a\" class=\"b c\" title=\"x &quot;q&quot; &amp; <y>\">1 &lt; 2 &amp;&amp; 3 &gt; 2</div>"},
        {"<p>a<br>b<img src=x.png><!-- note --></p>", "p", "<p>a<br>b<img src=\"x.png\"><!-- note --></p>"},
        {"<svg viewbox='0 0 10 10'><lineargradient id=g><stop offset=0></stop></lineargradient>"
         "<path d='M1 1L2 2'/></svg>",
         "svg",
         "<svg viewBox=\"0 0 10 10\"><linearGradient id=\"g\"><stop offset=\"0\"></stop></linearGradient>"
         "<path d=\"M1 1L2 2\"></path></svg>"},
        {"<svg xmlns:xlink='http://www.w3.org/1999/xlink'><use xlink:href='#a'/></svg>", "svg",
         "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><use xlink:href=\"#a\"></use></svg>"},
        {"<svg><text>a &amp; b</text></svg>", "svg", "<svg><text>a &amp; b</text></svg>"},
    };
    for (const Case& c : cases) {
        Document doc = Document::parse(c.html);
        auto element = find_element(doc.document_node(), c.tag);
        ASSERT_TRUE(element) << c.html;
        EXPECT_EQ(serialize(*element), c.markup) << c.html;
    }
}

TEST(HtmlSerialize, DeepNestingDoesNotRecurse) {
    std::string html = "<section>";
    for (int i = 0; i < 20000; ++i) html += "<i>";
    Document doc = Document::parse(html);
    auto section = find_element(doc.document_node(), "section");
    ASSERT_TRUE(section);
    std::string markup = serialize(*section);
    // Each i element adds 3 + 4 = 7 characters for its two tags, so the whole is 19 + 140000 =
    // 140019, although the input has no end tags.
    EXPECT_EQ(markup.size(), std::string("<section></section>").size() + 20000 * 7);
}

}  // namespace
}  // namespace platform::html
