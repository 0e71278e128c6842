/*
 * Checks how inline markup turns into display text plus styled ranges. The markdown tables send
 * each source through style_inline_markdown and compare its dump, one string with the quoted text
 * and its runs, with a literal. Offsets are bytes into the text as displayed, after the markers
 * have gone, not into the source. The last two tests cover find_link_spans, which reads raw text,
 * and cached_markdown, which also marks bare links and shares its result through a
 * StyledTextCache.
 */
#include "conversation/inline_markdown.hpp"

#include <gtest/gtest.h>

#include "conversation/styled_text_cache.hpp"
#include "styled_dump.hpp"

namespace vantorel::conversation {
namespace {

using testing::dump;

struct Case {
    const char* name;
    std::string source;
    // The whole dump is compared, so an extra run fails a case just as a missing one does.
    std::string expected;
};

void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(dump(style_inline_markdown(c.source)), c.expected) << c.name;
}

// A heading is one run over its line without the hashes. Markers inside it stay as text: "  ## a
// **b**" displays the seven bytes of "a **b**", hence [0,7).
TEST(StyleInlineMarkdown, Headings) {
    run({
        {"hash and space", "# Title", "\"Title\" [0,5) c6 w700"},
        {"hashes only", "###", "\"\""},
        {"hash directly before text", "#Title", "\"Title\" [0,5) c6 w700"},
        {"markup stays in a heading, indentation goes", "  ## a **b**", "\"a **b**\" [0,7) c6 w700"},
        {"heading on a later line", "x\n# H\n", "\"x\\nH\\n\" [2,3) c6 w700"},
    });
}

// A marker without a closer on the same line, or with nothing between the pair, stays in the text
// as typed.
TEST(StyleInlineMarkdown, BoldAndCode) {
    run({
        {"bold in prose", "x **bold** y", "\"x bold y\" [2,6) w700"},
        {"four asterisks", "a **** b", "\"a **** b\""},
        {"no closer", "**open and *half", "\"**open and *half\""},
        {"closer on the next line does not count", "**a\nb**", "\"**a\\nb**\""},
        {"inline code", "`code` x", "\"code x\" [0,4) c14 bg4"},
        {"two backticks", "a `` b", "\"a `` b\""},
        {"no nesting", "**a `c` b**", "\"a `c` b\" [0,7) w700"},
        {"several runs in order", "`a` **b**", "\"a b\" [0,1) c14 bg4 [2,3) w700"},
    });
}

// A target that is no address still loses its brackets and gets the link colour, but no link
// range.
TEST(StyleInlineMarkdown, Links) {
    run({
        {"web target", "see [site](https://a.io/x).", "\"see site.\" [4,8) c14 link[4,8)=https://a.io/x"},
        {"bare host target", "[docs](docs.io)", "\"docs\" [0,4) c14 link[0,4)=https://docs.io"},
        {"rejected target", "[bad](not a link)", "\"bad\" [0,3) c14"},
        {"empty label", "[](https://a.io)", "\"\" [0,0) c14"},
        {"bracket without parenthesis", "[a] (b) [c]d", "\"[a] (b) [c]d\""},
        {"no closing parenthesis", "[a](https://x.io", "\"[a](https://x.io\""},
        {"many openers without closers", "[[[[ [ [", "\"[[[[ [ [\""},
    });
}

TEST(StyleInlineMarkdown, LineFeedsKept) {
    run({
        {"lines", "l1\n**b**\n", "\"l1\\nb\\n\" [3,4) w700"},
        {"blank lines", "\n\n", "\"\\n\\n\""},
        {"carriage return is a character", "a\r\n", "\"a\\r\\n\""},
        {"empty", "", "\"\""},
    });
}

TEST(FindLinkSpans, Words) {
    struct SpanCase {
        const char* name;
        std::string text;
        std::string expected;  // ranges and URLs
    };
    const auto spans = [](std::string_view text) {
        // Flattens the spans to one string, with a space after each, so the expected texts end in
        // a space.
        std::string out;
        for (const LinkSpan& s : find_link_spans(text))
            out += "[" + std::to_string(s.range.start) + "," + std::to_string(s.range.end) + ")=" + s.url + " ";
        return out;
    };
    const std::vector<SpanCase> cases = {
        {"bare address before a full stop", "see example.com.", "[4,15)=https://example.com "},
        {"e-mail address", "mail me@x.com now", ""},
        {"scheme with closing bracket", "https://x.org/a).", "[0,15)=https://x.org/a "},
        {"scheme inside parentheses is no link", "(https://x.org)", ""},
        {"unknown domain", "foo.zzz", ""},
        {"www host", "a www.Test.com b", "[2,14)=https://www.Test.com "},
        {"ideographic space separates", "x\u3000example.io", "[4,14)=https://example.io "},
        {"two links", "a.io, b.dev", "[0,4)=https://a.io [6,11)=https://b.dev "},
    };
    for (const SpanCase& c : cases) EXPECT_EQ(spans(c.text), c.expected) << c.name;
}

TEST(CachedMarkdown, HitSharesTheValueAndAddsBareLinks) {
    StyledTextCache cache(kStyledTextSweepThreshold);
    const auto first = cached_markdown(cache, "**x** at a.io");
    EXPECT_EQ(dump(*first), "\"x at a.io\" [0,1) w700 link[5,9)=https://a.io");
    // This compares the pointers, not the contents, so an equal but freshly built value would
    // fail.
    EXPECT_EQ(cached_markdown(cache, "**x** at a.io"), first);
    EXPECT_NE(cached_markdown(cache, "**x** at b.io"), first);

    // Styled values carry the theme's colours: after the theme switch clears the cache, a new value is built.
    vantorel_core::set_theme("light");
    cache.clear();
    const auto light = cached_markdown(cache, "`c`");
    EXPECT_EQ(light->highlights.at(0).color, vantorel_core::THEMES[1].color(theme_color::kAccent));
    // The theme outlives this test, so it is set back for the tests that run after it.
    vantorel_core::set_theme("dark");
}

}  // namespace
}  // namespace vantorel::conversation
