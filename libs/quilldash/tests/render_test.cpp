/*
 * Renders small pages from markup held in strings and checks the returned pixels, then tests the
 * helpers for style rules, comments and document search directly. Page tests pass render_page a
 * width and a flag that decides whether linked sheets are loaded, then probe single pixels through
 * at() or the whole picture through all_background(). Tests of the shared pixel budget and
 * deadline also pass a PageSettings, and those about time put in a clock that steps when read, so
 * the outcome depends on the number of readings and not on real waiting.
 */
#include "quilldash/render.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>

#include "base/base64.hpp"
#include "testing/http_server.hpp"

namespace quilldash {
namespace {

using Pixel = std::array<std::uint8_t, 4>;
// The colour expected wherever a page paints nothing. Its channels are red, green, blue and alpha,
// and alpha is full because finished pages are opaque.
const Pixel page_background{12, 13, 16, 255};

// Rows follow each other without padding, four bytes to a pixel: (2, 2) in a picture 10 px wide
// starts at byte (2 * 10 + 2) * 4 = 88. Nothing checks the bounds, so tests assert the size before
// they probe a point that a shorter picture would lack.
Pixel at(const PageImage& image, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * image.width + x) * 4;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]};
}

// A picture without pixels passes too, so this is paired with a check of the width or height.
bool all_background(const PageImage& image) {
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x)
            if (at(image, x, y) != page_background) return false;
    return true;
}

// Input that gives no body or goes past a limit must still return a valid picture: the asked
// width, one pixel high and blank.
TEST(RenderPage, FallbackPictures) {
    struct Case {
        const char* name;
        std::string html;
        std::uint32_t width;
        std::uint32_t picture_width, picture_height;
    };
    std::string deep;
    // The elements are left unclosed, so each one nests inside the one before and the depth
    // reaches 100,000.
    for (int i = 0; i < 100000; ++i) deep += "<div>";
    std::string many;
    // Each pair adds one start tag and closes at once, so the count grows while the nesting stays
    // flat. That keeps this case apart from the deep one.
    for (int i = 0; i < 20001; ++i) many += "<b></b>";
    const Case cases[] = {
        {"frameset has no body and drops its div", "<frameset><div>x</div></frameset>", 300, 300, 1},
        {"100,000 nested elements", deep, 320, 320, 1},
        {"more start tags than the limit", many, 64, 64, 1},
        {"width 0 counts as 1", "<frameset></frameset>", 0, 1, 1},
    };
    for (const Case& c : cases) {
        const PageImage image = render_page(c.html, c.width, false);
        EXPECT_EQ(image.width, c.picture_width) << c.name;
        EXPECT_EQ(image.height, c.picture_height) << c.name;
        // The buffer must be exactly width * height * 4 bytes, for example 1200 for 300 by 1,
        // since at() relies on rows without padding.
        EXPECT_EQ(image.pixels.size(), std::size_t{image.width} * image.height * 4) << c.name;
        EXPECT_TRUE(all_background(image)) << c.name;
    }
}

// Unlike the frameset above, an empty string parses into a document with a body, so this takes the
// ordinary layout path. The exact height is left open; it must be at least one pixel.
TEST(RenderPage, EmptyDocumentStillHasABody) {
    const PageImage image = render_page("", 50, false);
    EXPECT_EQ(image.width, 50u);
    EXPECT_GE(image.height, 1u);
    EXPECT_TRUE(all_background(image));
    // Width 0 is raised to 1 for a page with real content too, not just for the fallback picture.
    const PageImage narrow = render_page("<p>x</p>", 0, false);
    EXPECT_EQ(narrow.width, 1u);
}

// The body asks for 300 px and a 20 px margin on a 120 px page. Its height of 50 px is honoured,
// but a margin that took effect would show the page background at the two opposite corners probed
// here.
TEST(RenderPage, BodyTakesThePageWidthAndIgnoresItsMargin) {
    const PageImage image =
        render_page("<body style='width:300px; margin:20px; height:50px; background:#ffffff'></body>", 120, false);
    EXPECT_EQ(image.width, 120u);
    EXPECT_EQ(image.height, 50u);
    EXPECT_EQ(at(image, 0, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(at(image, 119, 49), (Pixel{255, 255, 255, 255}));
}

// Both rules have the same selector, so order decides: the later one replaces the background with
// green, while the height of 10 px from the first still stands. The second sheet comes after the
// div it styles, so styles must be collected before boxes are built.
TEST(RenderPage, StyleElementsAnywhereCountInDocumentOrder) {
    const PageImage image = render_page(
        "<head><style>.x { background: #ff0000; height: 10px }</style></head>"
        "<body><div class=x></div><style>/* later wins */ .x { background: #00ff00 }</style></body>",
        20, false);
    ASSERT_EQ(image.height, 10u);
    EXPECT_EQ(at(image, 5, 5), (Pixel{0, 255, 0, 255}));
}

TEST(RenderPage, LinkedSheetsOnlyWithTheNetwork) {
    testing_support::HttpServer server;
    server.set_handler([](const testing_support::RecordedRequest&) {
        return testing_support::ScriptedResponse::with_body(200, "div { height: 8px; background: #0000ff }", "text/css");
    });
    const std::string html = "<head><link rel=stylesheet href='" + server.url("/s.css") + "'></head><body><div></div>";
    const PageImage offline = render_page(html, 10, false);
    // Zero requests shows that the sheet was not fetched at all, which a blank picture alone would
    // not prove.
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_TRUE(all_background(offline));

    const PageImage online = render_page(html, 10, true);
    EXPECT_EQ(server.request_count(), 1u);
    // The div is empty, so its 8 px can come from nowhere but the sheet. Asserting the height
    // first also keeps the probe in range: a picture one pixel high has 40 bytes, and (2, 2)
    // starts at byte 88.
    ASSERT_EQ(online.height, 8u);
    EXPECT_EQ(at(online, 2, 2), (Pixel{0, 0, 255, 255}));
}

// A clock that moves one second on every reading, so a load that keeps going meets the page's deadline after a
// few reads without any real waiting.
struct SteppingClock {
    // Copies of the clock share this time point, so time keeps moving forward across all of them
    // when the settings are copied. The pointer also lets the const call operator advance it.
    std::shared_ptr<std::chrono::steady_clock::time_point> now =
        std::make_shared<std::chrono::steady_clock::time_point>();
    std::chrono::steady_clock::time_point operator()() const { return *now += std::chrono::seconds(1); }
};

// One deadline covers all of a page's loads: a sheet that drips without end stops at it, and the sheets after
// it are not loaded; the sheet before it still applies.
TEST(RenderPage, AllLoadsOfAPageShareOneDeadline) {
    testing_support::HttpServer server;
    server.set_handler([](const testing_support::RecordedRequest& request) {
        if (request.target == "/first.css")
            return testing_support::ScriptedResponse::with_body(200, "div { height: 8px; background: #0000ff }",
                                                                "text/css");
        // The header gives no content length, so the body would end only when the connection
        // closes, and the endless spaces keep that from happening. Just the deadline can stop this
        // load.
        if (request.target == "/drip.css")
            return testing_support::ScriptedResponse::raw_response("HTTP/1.1 200 OK\r\n\r\n").repeat_forever(" ");
        return testing_support::ScriptedResponse::with_body(200, "div { background: #ff0000 }", "text/css");
    });
    std::string html = "<head>";
    for (const char* sheet : {"/first.css", "/drip.css", "/late.css", "/late.css"})
        html += "<link rel=stylesheet href='" + server.url(sheet) + "'>";
    html += "</head><body><div></div>";
    PageSettings settings;
    settings.fetch.deadline.clock = SteppingClock{};
    const PageImage page = render_page(html, 10, true, settings);
    // The first sheet sets both height and blue, and a late sheet would turn the div red. Blue at
    // 8 px therefore shows that the first was kept and the late ones had no effect.
    ASSERT_EQ(page.height, 8u);
    EXPECT_EQ(at(page, 2, 2), (Pixel{0, 0, 255, 255})) << "the late sheets are not applied";
}

// The decoded pictures of a page share one budget of pixels: once it is spent, a picture is the grey
// placeholder, while smaller pictures that still fit are shown.
TEST(RenderPage, PicturesBeyondThePagesPixelBudgetArePlaceholders) {
    // Each picture decodes to 128 * 128 = 16384 pixels. The data address carries it inside the
    // page, so it needs no network.
    const std::string square =
        "<img src='data:image/svg+xml;base64," +
        vantorel_core::encode_base64(R"(<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128">)"
                            R"(<rect width="128" height="128" fill="#00ff00"/></svg>)") +
        "'>";
    PageSettings settings;
    // The budget is 32868 pixels: two pictures use 32768, and the 100 left over cannot hold a
    // third.
    settings.picture_pixels = 2 * 128 * 128 + 100;
    const PageImage page = render_page("<body>" + square + square + square + "</body>", 200, false, settings);
    // Two pictures of 128 px and one placeholder of 40 px stack to 296 px, so the third begins at
    // y = 256.
    ASSERT_EQ(page.height, 128u + 128u + 40u);
    const Pixel green{0, 255, 0, 255}, placeholder{42, 44, 50, 255};
    EXPECT_EQ(at(page, 64, 64), green);
    EXPECT_EQ(at(page, 64, 128 + 64), green);
    EXPECT_EQ(at(page, 20, 256 + 20), placeholder);
    EXPECT_EQ(at(page, 60, 256 + 20), page_background) << "the placeholder is 40 px wide";
}

// The page's deadline ends the making of its pictures too: once it has passed, an img from a data address and an
// inline svg are neither decoded nor drawn, and stand in as the grey tile and the empty box.
TEST(RenderPage, PicturesPastThePagesDeadlineAreNotMade) {
    const std::string green_square =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128"><rect width="128" height="128" fill="#00ff00"/></svg>)";
    // The style fixes the box at 128 px, so it keeps its place in the layout even when nothing is
    // drawn in it.
    const std::string inline_square =
        R"(<svg style="width:128px; height:128px" width="128" height="128"><rect width="128" height="128" fill="#00ff00"/></svg>)";
    // The row direction puts the svg directly right of the img, from x = 128, so the probe at 128
    // + 64 hits its middle.
    const std::string html = "<body style='flex-direction:row; align-items:flex-start'><img width=128 height=128 "
                             "src='data:image/svg+xml;base64," +
                             vantorel_core::encode_base64(green_square) + "'>" + inline_square + "</body>";
    const Pixel green{0, 255, 0, 255}, placeholder{42, 44, 50, 255};
    struct Case {
        const char* name;
        std::chrono::milliseconds load_time;
        Pixel img, svg;
    };
    // The clock gains a second with each reading. A load time of 15000 ms leaves room for several
    // readings, while 0 ms is already used up at the next one.
    const Case cases[] = {
        {"within the deadline", std::chrono::milliseconds(15000), green, green},
        {"past the deadline", std::chrono::milliseconds(0), placeholder, page_background},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageSettings settings;
        settings.load_time = c.load_time;
        settings.fetch.deadline.clock = SteppingClock{};
        const PageImage page = render_page(html, 400, false, settings);
        // The height is the same in both cases: a picture that is not made must not shift the
        // layout.
        ASSERT_EQ(page.height, 128u);
        EXPECT_EQ(at(page, 20, 20), c.img);
        EXPECT_EQ(at(page, 128 + 64, 64), c.svg);
    }
}

// Both sides stop at max_page_side, whether the content is too tall or the asked width too large.
// The last page piles up opacity, translucent fills and a shadow, which must all be blended onto
// the background and leave no alpha below 255.
TEST(RenderPage, HeightIsCappedAndEveryPixelOpaque) {
    const PageImage tall = render_page("<body><div style='height:100000px; background:#fff'></div></body>", 8, false);
    EXPECT_EQ(tall.height, max_page_side);
    EXPECT_EQ(tall.pixels.size(), std::size_t{8} * max_page_side * 4);
    const PageImage wide = render_page("<p>x</p>", 100000, false);
    EXPECT_EQ(wide.width, max_page_side);

    const PageImage page = render_page(
        "<body><p style='opacity:0.3'>Faded <b>text</b> <code style='background:rgba(255,255,255,0.2)'>chip</code></p>"
        "<div style='box-shadow: 0 4px 12px rgba(0,0,0,0.5); border-radius: 9px; background: rgba(9,9,9,0.1)'>x</div>"
        "</body>",
        200, false);
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4. A failure
    // prints the byte offset; divided by 4 it gives the pixel.
    for (std::size_t i = 3; i < page.pixels.size(); i += 4) ASSERT_EQ(page.pixels[i], 255) << i;
}

// Whole lists are compared, so the order of the rules counts as well as their content. Later rules
// win, so a changed order would change pages.
TEST(StyleRules, SelectorsAndBlocks) {
    struct Case {
        const char* name;
        const char* css;
        std::vector<StyleRule> rules;
    };
    // Tag names are lowered, while class and id names keep their case. Blocks do not nest: in the
    // media case the first closing brace ends the block, so the first rule holds "p { a: b" under
    // an at-rule name, and q comes out as an ordinary rule.
    const Case cases[] = {
        {"selector list", "H1 , .Note,#Main{color:red}",
         {{SelectorKind::Tag, "h1", "color:red"}, {SelectorKind::Class, "Note", "color:red"},
          {SelectorKind::Id, "Main", "color:red"}}},
        {"universal and trimmed declarations", "* {  margin: 0  }", {{SelectorKind::Universal, "", "margin: 0"}}},
        {"white-space block and no brace give nothing", "p { } div color: red } span {}", {}},
        {"missing last brace still counts", "a{color:red} b{font-weight:bold", {{SelectorKind::Tag, "a", "color:red"},
                                                                               {SelectorKind::Tag, "b", "font-weight:bold"}}},
        {"combinators stay in the name", "div p, a:hover { x: y }",
         {{SelectorKind::Tag, "div p", "x: y"}, {SelectorKind::Tag, "a:hover", "x: y"}}},
        {"empty selectors are passed over", ", ,p{a:b}", {{SelectorKind::Tag, "p", "a:b"}}},
        {"media block", "@media (x) { p { a: b } q { c: d } }",
         {{SelectorKind::Tag, "@media (x)", "p { a: b"}, {SelectorKind::Tag, "q", "c: d"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_style_rules(c.css), c.rules) << c.name;
}

TEST(StyleRules, CommentsAreStripped) {
    struct Case {
        const char* css;
        const char* stripped;
    };
    const Case cases[] = {
        {"a{x:1}/* between */b{y:2}", "a{x:1}b{y:2}"},
        {"a{col/* inside */or:red}", "a{color:red}"},
        {"a/**/b", "ab"},
        {"a/*/b*/c", "ac"},
        {"a/*/b", "a"},
        {"a/ b * / c", "a/ b * / c"},
        {"/* open", ""},
        {"x/*a*/y/*b*/z", "xyz"},
    };
    for (const Case& c : cases) EXPECT_EQ(strip_css_comments(c.css), c.stripped) << c.css;
}

TEST(DocumentSearch, BodyDivAndStyleText) {
    platform::html::Document doc = platform::html::Document::parse(
        "<html><head><style>a{}</style></head><body><div id=first><style>b{}</style></div><div></div></body>");
    auto body = find_body(doc.document_node());
    ASSERT_TRUE(body);
    EXPECT_EQ(body->name(), "body");
    auto div = find_first_div(doc.document_node());
    ASSERT_TRUE(div);
    EXPECT_EQ(div->attribute("id"), "first");
    // Style text is gathered in document order, from head and body alike, and joined without a
    // separator.
    EXPECT_EQ(collect_style_text(doc.document_node()), "a{}b{}");
    // Just <a> and <B> count: a letter must follow the bracket directly, which rules out the
    // space, the digit, the end tag and the lone bracket at the end.
    EXPECT_EQ(count_start_tags("<a><B> < c <1 </d><"), 2u);
}

}  // namespace
}  // namespace quilldash
