/*
 * Runs selectors against one small page and checks the elements found, mostly by their text, then
 * feeds in forms that the parser must refuse. The page holds near misses, such as a link under h3
 * instead of h2 and a snippet outside the divs, so a match that is too loose shows up as an extra
 * text.
 */
#include "platform/html/document.hpp"

#include <gtest/gtest.h>

namespace platform::html {
namespace {

std::vector<std::string> texts(const std::vector<Element>& elements) {
    std::vector<std::string> out;
    for (const auto& e : elements) out.push_back(e.text());
    return out;
}

Selector sel(const char* text) {
    auto parsed = Selector::parse(text);
    // Throws, so a selector mistyped in a test fails with its own text instead of reading an empty
    // optional.
    if (!parsed) throw std::runtime_error(text);
    return *parsed;
}

const char* const page = R"(<html><body>
  <div class="result web-result"><h2><a class="result__a" href="/one">One</a></h2><span class="result__snippet">s1</span></div>
  <div class="web-result"><a class="x result__a" href="//two">T<b>wo</b></a></div>
  <ul><li class="b_algo"><h2><a href="h1">B1</a></h2><div class="b_caption"><p>cap p</p></div></li>
      <li class="b_algo"><h3><a href="h2">not in h2</a></h3><p class="b_lineclamp2">clamp</p></li></ul>
  <p class="result__snippet">outside</p>
</body></html>)";

TEST(HtmlSelectors, ScopingCases) {
    Document doc = Document::parse(page);
    EXPECT_EQ(texts(doc.select(sel("div.result, div.web-result"))).size(), 2u);  // one element counts once
    // The second link has the class in second place and its text split over a nested b, "T" and
    // "wo".
    EXPECT_EQ(texts(doc.select(sel("a.result__a"))), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(texts(doc.select(sel("h2 a"))), (std::vector<std::string>{"One", "B1"}));
    EXPECT_EQ(texts(doc.select(sel("li.b_algo h2 a"))), (std::vector<std::string>{"B1"}));
    EXPECT_EQ(texts(doc.select(sel("div .result__snippet"))), (std::vector<std::string>{"s1"}));

    auto blocks = doc.select(sel("li.b_algo"));
    ASSERT_EQ(blocks.size(), 2u);
    // In the first block the div.b_caption is met before its p and has the same text; the second
    // block has just the p.b_lineclamp2.
    auto caption = sel(".b_caption p, p.b_lineclamp2, .b_caption");
    // The first descendant in document order that matches any alternative.
    EXPECT_EQ(blocks[0].select_first(caption)->text(), "cap p");
    EXPECT_EQ(blocks[1].select_first(caption)->text(), "clamp");
    EXPECT_FALSE(blocks[1].select_first(sel("h2 a")).has_value());
    // A block's search is scoped to its own descendants.
    auto first_block = doc.select(sel("div.result"))[0];
    EXPECT_EQ(first_block.select(sel(".result__snippet")).size(), 1u);
    EXPECT_EQ(first_block.select_first(sel("a.result__a"))->attribute("href"), "/one");
    EXPECT_FALSE(first_block.select_first(sel("a.result__a"))->attribute("title").has_value());
}

TEST(HtmlSelectors, UnsupportedFormsAreRefused) {
    // The empty string and both comma forms fail on an empty chain, ">", "#" and "." on a missing
    // name, "[" and ":" on what follows a tag.
    for (const char* bad : {"", ",", "a,", "div > p", "a[href]", "#id", "a:hover", "."})
        EXPECT_FALSE(Selector::parse(bad).has_value()) << bad;
}

}  // namespace
}  // namespace platform::html
