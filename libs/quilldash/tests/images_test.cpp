/*
 * Checks the way of a picture from encoded bytes or SVG markup to pixels, and from an HTML element
 * to a box with a size. Small helpers encode pictures of known size and colour with real encoders,
 * so the decoder's results can be compared exactly where the format is lossless. Tables then cover
 * the small parsers for Base64, number attributes and attribute names. The leaf tests run the
 * whole path: they parse HTML, compute the element's style, make the leaf in a new layout tree,
 * lay it out, and look at the box and its measured size. Where no picture results, they expect the
 * fallback instead, a placeholder colour for img and a polyline for svg.
 */
#include "quilldash/images.hpp"

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <webp/encode.h>

#include "html_fixture.hpp"
#include "print.hpp"
#include "quilldash/cascade.hpp"
#include "quilldash/css.hpp"
#include "testing/http_server.hpp"

namespace quilldash {
namespace {

using testing_html::Parsed;

// Makes a picture in one colour, so a test may read any pixel of it. The lambda captures nothing
// because the library takes a plain function pointer; the output string reaches it through the
// context argument.
std::string png_of(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {r, g, b, a});
    std::string out;
    stbi_write_png_to_func([](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    }, &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

// Every component is 200, which gives a plain grey. JPEG is lossy, so callers compare only the
// size and not the colour.
std::string jpeg_of(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 3), 200);
    std::string out;
    // The writer hands over its output in several pieces, so the callback has to append and not
    // assign.
    stbi_write_jpg_to_func([](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    }, &out, width, height, 3, pixels.data(), 90);
    return out;
}

// Lossless encoding brings back the exact colour as long as alpha is not zero; the encoder may
// change the colour of fully transparent pixels.
std::string webp_of(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {r, g, b, a});
    std::uint8_t* encoded = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &encoded);
    // The encoder allocates the buffer itself, so the bytes are copied before WebPFree releases
    // it.
    std::string out(reinterpret_cast<const char*>(encoded), size);
    WebPFree(encoded);
    return out;
}

// A 1 × 1 GIF whose one pixel is colour 0 of its table, red.
constexpr char gif_bytes[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
// The length is passed because the data contains zero bytes, at which a plain C string would end.
// One is taken off for the terminator that sizeof counts.
const std::string gif_red_pixel(gif_bytes, sizeof gif_bytes - 1);

// Collects bits byte by byte and writes a character for every six. For "a", 01100001, the first
// six bits give 24, "Y"; the remaining 01 is filled up to 010000, which is 16, "Q"; padding then
// makes "YQ==".
std::string base64(std::string_view bytes, bool url_safe = false) {
    // The alphabets differ only in their last two characters, so the two outputs are the same
    // unless a six-bit group is 62 or 63.
    const char* alphabet = url_safe ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
                                    : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (unsigned char c : bytes) {
        // Bits already written stay in the upper part and are shifted out in time. Only the lowest
        // count bits are still waiting, and the mask with 63 hides the rest.
        bits = (bits << 8) | c;
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += alphabet[(bits >> count) & 63];
        }
    }
    if (count > 0) out += alphabet[(bits << (6 - count)) & 63];
    while (out.size() % 4) out += '=';
    return out;
}

// Pixels lie row by row with four bytes each: in a picture 3 wide, x 1 and y 1 start at (3 + 1) *
// 4 = 16. The caller must stay inside the picture. Widening y first keeps the product out of
// 32-bit arithmetic.
std::array<std::uint8_t, 4> pixel(const DecodedImage& image, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t(y) * image.width + x) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

// decode_image gets no file name or media type, so the format has to be found from the bytes. The
// PNG and WebP rows are partly transparent and expect their colours back unchanged, which rules
// out values multiplied by alpha.
TEST(DecodeImage, RasterFormatsByContent) {
    struct Case {
        const char* name;
        std::string bytes;
        std::uint32_t width, height;
        // Left empty for JPEG, whose colours may shift slightly in encoding.
        std::optional<std::array<std::uint8_t, 4>> first_pixel;
    };
    const Case cases[] = {
        {"png", png_of(3, 2, 10, 20, 30, 40), 3, 2, std::array<std::uint8_t, 4>{10, 20, 30, 40}},
        {"jpeg", jpeg_of(4, 4), 4, 4, std::nullopt},
        {"gif first frame", gif_red_pixel, 1, 1, std::array<std::uint8_t, 4>{255, 0, 0, 255}},
        {"webp", webp_of(2, 2, 1, 2, 3, 200), 2, 2, std::array<std::uint8_t, 4>{1, 2, 3, 200}},
    };
    for (const Case& c : cases) {
        auto image = decode_image(c.bytes);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->width, c.width) << c.name;
        EXPECT_EQ(image->height, c.height) << c.name;
        EXPECT_EQ(image->pixels.size(), std::size_t{c.width} * c.height * 4) << c.name;
        if (c.first_pixel) {
            EXPECT_EQ(pixel(*image, 0, 0), *c.first_pixel) << c.name;
        }
    }
}

// Twenty bytes of a PNG end right after the width in its header, before the height. The BMP and
// WebP samples carry a correct signature but no usable content, and their explicit lengths keep
// the zero bytes in the string.
TEST(DecodeImage, RejectsWhatNoDecoderReads) {
    const std::string png = png_of(2, 2, 1, 1, 1);
    for (const std::string& bytes :
         {std::string(), std::string("not a picture"), png.substr(0, 20), std::string("BM\x3a\x00\x00\x00", 6),
          std::string("RIFF\x10\x00\x00\x00WEBPjunk", 16)})
        EXPECT_EQ(decode_image(bytes), std::nullopt) << bytes.size();
}

// The longest side accepted is 16384; one pixel more gives no picture, even at a height of 1.
TEST(DecodeImage, PictureOverTheBoundIsNoPicture) {
    EXPECT_EQ(decode_image(png_of(16385, 1, 0, 0, 0)), std::nullopt);
    EXPECT_TRUE(decode_image(png_of(16384, 1, 0, 0, 0)));
}

// Every kind of picture asks its gate with the size it would have before a pixel is decoded or drawn: refused,
// it is no picture; admitted, it is a picture of that size.
TEST(DecodeImage, TheGateIsAskedWithThePicturesSizeFirst) {
    struct Case {
        const char* name;
        std::string bytes;
        std::uint32_t width, height;
    };
    // The SVG row expects the scaled size and not the size in its markup: the shorter side of 100
    // grows to 128, a factor of 1.28, which makes 200 into 256.
    const Case cases[] = {
        {"png", png_of(3, 2, 10, 20, 30, 40), 3, 2},
        {"jpeg", jpeg_of(4, 4), 4, 4},
        {"gif", gif_red_pixel, 1, 1},
        {"webp", webp_of(2, 2, 1, 2, 3, 200), 2, 2},
        {"svg at the size it is drawn at",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><rect width="9" height="9"/></svg>)", 256,
         128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool admitted : {false, true}) {
            std::vector<std::pair<std::uint32_t, std::uint32_t>> asked;
            const auto picture = decode_image(c.bytes, [&](std::uint32_t width, std::uint32_t height) {
                asked.emplace_back(width, height);
                return admitted;
            });
            // A list with exactly one entry shows that the gate is asked once and with the same
            // size, whatever it answers.
            EXPECT_EQ(asked, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{c.width, c.height}}));
            ASSERT_EQ(picture.has_value(), admitted);
            if (picture) {
                EXPECT_EQ(picture->width, c.width);
                EXPECT_EQ(picture->height, c.height);
            }
        }
    }
}

// The factor is 128 divided by the shorter side, held between 1 and 8. For 16 by 8 it would be 16,
// so it is held at 8 and gives 128 by 64. For 300 by 200 it would be below 1, so the size stays.
TEST(RenderSvgMarkup, ScalesSmallIconsToAShorterSideOf128) {
    struct Case {
        const char* markup;
        std::uint32_t width, height;
    };
    const Case cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="8"><rect width="16" height="8" fill="#f00"/></svg>)",
         128, 64},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#f00"/></svg>)",
         80, 80},  // at most 8 times
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200"><rect width="300" height="200" fill="#f00"/></svg>)",
         300, 200},  // never below its own size
        {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 16"><rect width="32" height="16" fill="#f00"/></svg>)",
         256, 128},  // the view box when there is no intrinsic size
    };
    for (const Case& c : cases) {
        auto image = render_svg_markup(c.markup);
        ASSERT_TRUE(image) << c.markup;
        EXPECT_EQ(image->width, c.width) << c.markup;
        EXPECT_EQ(image->height, c.height) << c.markup;
        // The rectangle fills the drawing, so a red centre shows that the content was scaled along
        // with the picture and not left small in a corner.
        EXPECT_EQ(pixel(*image, c.width / 2, c.height / 2), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    }
}

// At 128 by 128 nothing is scaled, so pixel positions equal SVG units. The fill #c86432 is 200,
// 100, 50, and these values must survive half opacity; multiplied by alpha they would be near 100,
// 50, 25. The tolerance allows for rounding.
TEST(RenderSvgMarkup, StraightAlphaAndTransparentPixels) {
    auto image = render_svg_markup(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128">)"
        R"(<rect width="64" height="128" fill="#c86432" fill-opacity="0.5"/></svg>)");
    ASSERT_TRUE(image);
    const auto translucent = pixel(*image, 10, 10);
    EXPECT_NEAR(translucent[0], 200, 2);
    EXPECT_NEAR(translucent[1], 100, 2);
    EXPECT_NEAR(translucent[2], 50, 2);
    EXPECT_NEAR(translucent[3], 128, 1);
    // At x 100 the pixel lies to the right of the rectangle, which ends at 64, so nothing was
    // drawn there.
    EXPECT_EQ(pixel(*image, 100, 10), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

// The reasons differ from row to row: a huge view box, one side too long, a width of zero, a "<"
// inside an attribute name, which XML forbids, and text that is no markup at all.
TEST(RenderSvgMarkup, HugeOrBrokenDocumentsGiveNoPicture) {
    for (const char* markup : {
             R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100000 100000"><rect width="10" height="10"/></svg>)",
             R"(<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="1"/>)",
             R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="10"/>)",
             "<svg xmlns=\"http://www.w3.org/2000/svg\"><path a<b=\"1\"/></svg>",
             "plain text",
         })
        EXPECT_EQ(render_svg_markup(markup), std::nullopt) << markup;
}

// White space and "=" are skipped wherever they stand, while any other foreign character fails the
// whole text. Padding may be missing: "YQ" carries 12 bits, which give one byte with four bits
// dropped. A single "Y" has only six bits, so the result is empty but not a failure.
TEST(Base64, StandardAlphabetOnly) {
    struct Case {
        const char* text;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"aGVsbG8=", "hello"},       {"aGVs\nbG8\r\n=", "hello"}, {" a G V s b G 8 ", "hello"}, {"=a=GVsbG8", "hello"},
        {"+/+/", "\xfb\xff\xbf"},    {"-_-_", std::nullopt},     {"aGVsbG8*", std::nullopt}, {"", ""},
        {"YQ", "a"},                 {"Y", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_base64(c.text), c.bytes) << c.text;
}

// The rows fix the order of the steps: "px" is taken off the very end, repeatedly, and only then
// are spaces trimmed. So "12pxpx" gives 12, but "120px " ends in a space, keeps its unit and is no
// number.
TEST(NumberAttributes, Forms) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    const Case cases[] = {
        {"120", 120.0f}, {"120px", 120.0f}, {" 120 ", 120.0f},   {"120px ", std::nullopt}, {"12pxpx", 12.0f},
        {"1.5", 1.5f},   {"50%", std::nullopt}, {"", std::nullopt}, {"auto", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_number_attribute(c.text), c.value) << c.text;
}

TEST(ElementAttrCi, LengthsFiveToSevenIgnoringAsciiCase) {
    Parsed parsed("<svg viewBox='0 0 1 1' WIDTH=5 data-x=1 id=i></svg>", "svg");
    EXPECT_EQ(element_attr_ci(parsed.element, "viewbox"), "0 0 1 1");
    EXPECT_EQ(element_attr_ci(parsed.element, "VIEWBOX"), "0 0 1 1");
    EXPECT_EQ(element_attr_ci(parsed.element, "width"), "5");
    EXPECT_EQ(element_attr_ci(parsed.element, "data-x"), "1");
    EXPECT_EQ(element_attr_ci(parsed.element, "id"), std::nullopt);  // too short to match at all
    // The name has seven letters and so is within the lengths that can match. The empty result
    // comes from the missing attribute, not from the length.
    EXPECT_EQ(element_attr_ci(parsed.element.child_count() ? parsed.element.child(0) : parsed.element, "nothing"),
              std::nullopt);
}

// A leaf laid out alone, with the result's size.
struct Laid {
    RenderBox box;
    float width = 0, height = 0;
};

// The document and the tree end with this function, so the sizes are copied out. The node in the
// returned box belongs to a tree that is gone and must not be used.
Laid lay_out_img(const std::string& html, bool allow_network = false) {
    Parsed parsed(html, "img");
    platform::layout::LayoutTree tree;
    const ElementStyle style = parse_declarations(compute_element_style(parsed.element, {}), Rgb{230, 230, 230}, 16);
    Laid laid{make_img_leaf(tree, parsed.element, style, allow_network)};
    tree.compute_layout(laid.box.node, platform::layout::AvailableSpace::definite(1000),
                        platform::layout::AvailableSpace::max_content());
    laid.width = tree.layout(laid.box.node).width;
    laid.height = tree.layout(laid.box.node).height;
    return laid;
}

// The background expected for an img that has no picture and sets no background of its own.
const Rgb placeholder{42, 44, 50};

// A 32 × 16 picture whose Base64 differs between the standard and the URL-safe alphabet.
std::string png_with_url_unsafe_base64() {
    // Changing the shade changes the encoded bytes, until some six-bit group is 62 or 63. Without
    // such a group the URL-safe row in DataAddressesAndSizes would hold ordinary Base64 and would
    // wrongly expect a failure.
    for (int shade = 0; shade < 256; ++shade) {
        std::string png = png_of(32, 16, static_cast<std::uint8_t>(shade), 9, 9);
        if (base64(png) != base64(png, true)) return png;
    }
    throw std::runtime_error("no picture with + or / in its Base64");
}

TEST(ImgLeaf, DataAddressesAndSizes) {
    const std::string png = png_with_url_unsafe_base64();
    std::string broken = base64(png);
    // Each inserted line break moves the rest by one, so steps of 61 give lines of 60 characters:
    // breaks at 60, 121, 182 and so on.
    for (std::size_t at = 60; at < broken.size(); at += 61) broken.insert(at, "\n");
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16"/></svg>)";
    struct Case {
        const char* name;
        std::string html;
        bool picture;
        float width, height;
    };
    // An attribute sets only its own side, so width=64 leaves the height at 16 and does not keep
    // the proportions. Without a picture, a side that has no attribute is 40; even the 300px from
    // the style gives way to it. The SVG of 16 by 16 takes its drawn size, 128. In "comma too
    // early" the first comma ends the header before any base64 marker.
    const Case cases[] = {
        {"line-broken png", "<img src='data:image/png;base64," + broken + "'>", true, 32, 16},
        {"url-safe alphabet", "<img src='data:image/png;base64," + base64(png, true) + "'>", false, 40, 40},
        {"width attribute only", "<img width=64 src='data:image/png;base64," + base64(png) + "'>", true, 64, 16},
        {"both attributes", "<img width='10px' height=' 12 ' src='data:image/png;base64," + base64(png) + "'>", true,
         10, 12},
        {"svg in base64", "<img src='data:image/svg+xml;base64," + base64(svg) + "'>", true, 128, 128},
        {"plain svg text", "<img src='data:image/svg+xml," + svg + "'>", false, 40, 40},
        {"percent-encoded svg", "<img src='data:image/svg+xml;utf8,%3Csvg%3E'>", false, 40, 40},
        {"comma too early", "<img src='data:,base64," + base64(png) + "'>", false, 40, 40},
        {"no src", "<img>", false, 40, 40},
        {"relative src", "<img src='pictures/a.png'>", false, 40, 40},
        {"style size replaced", "<img style='width:300px; height: 5px' height=20>", false, 40, 20},
    };
    for (const Case& c : cases) {
        Laid laid = lay_out_img(c.html);
        EXPECT_EQ(laid.box.image.has_value(), c.picture) << c.name;
        EXPECT_EQ(laid.width, c.width) << c.name;
        EXPECT_EQ(laid.height, c.height) << c.name;
        // A box with a picture must have no background here; the placeholder colour appears only
        // in place of a picture.
        EXPECT_EQ(laid.box.background, c.picture ? std::nullopt : std::optional<Rgb>(placeholder)) << c.name;
        EXPECT_TRUE(laid.box.children.empty());
    }
}

// The source cannot be loaded, so the placeholder case applies, but a background from the
// element's style wins over the placeholder colour, and the corner radius is kept as well.
TEST(ImgLeaf, PlaceholderKeepsTheElementsBackground) {
    Laid laid = lay_out_img("<img style='background:#123456; border-radius: 4px' src='x'>");
    EXPECT_EQ(laid.box.background, (Rgb{0x12, 0x34, 0x56}));
    EXPECT_EQ(laid.box.border_radius, 4);
}

// The address and its Base64 are valid, so it is the decoder's bound on the side length that
// refuses the picture. The box then gets the same 40 pixels as for a missing source.
TEST(ImgLeaf, RasterOverTheBoundGivesThePlaceholder) {
    Laid laid = lay_out_img("<img src='data:image/png;base64," + base64(png_of(16385, 1, 0, 0, 0)) + "'>");
    EXPECT_FALSE(laid.box.image);
    EXPECT_EQ(laid.box.background, placeholder);
    EXPECT_EQ(laid.width, 40);
}

TEST(ImgLeaf, NetworkAddressesOnlyWhenAllowed) {
    testing_support::HttpServer server;
    server.set_handler([](const testing_support::RecordedRequest&) {
        return testing_support::ScriptedResponse::with_body(200, png_of(5, 7, 1, 2, 3), "image/png");
    });
    Laid offline = lay_out_img("<img src='" + server.url("/a.png") + "'>", false);
    EXPECT_FALSE(offline.box.image);
    // The count shows that the address was never requested, not merely that its picture was
    // dropped.
    EXPECT_EQ(server.request_count(), 0u);

    Laid online = lay_out_img("<img src='" + server.url("/a.png") + "'>", true);
    ASSERT_TRUE(online.box.image);
    EXPECT_EQ(online.width, 5);
    EXPECT_EQ(online.height, 7);
    EXPECT_EQ(server.request_count(), 1u);

    // A relative address has nothing to be resolved against, so it causes no request even when the
    // network is allowed, and the count stays at 1.
    Laid relative = lay_out_img("<img src='/a.png'>", true);
    EXPECT_FALSE(relative.box.image);
    EXPECT_EQ(server.request_count(), 1u);
}

// Unlike lay_out_img, this puts the leaf under a root 500 pixels wide, so that percentages in the
// style have something to refer to. The rules let a test apply a style sheet.
Laid lay_out_svg(const std::string& html, const std::vector<StyleRule>& rules = {}) {
    Parsed parsed(html, "svg");
    platform::layout::LayoutTree tree;
    const ElementStyle style = parse_declarations(compute_element_style(parsed.element, rules), Rgb{230, 230, 230}, 16);
    platform::layout::Style root_style;
    root_style.width = platform::layout::Dimension::px(500);
    const platform::layout::NodeId root = tree.new_node(root_style);
    Laid laid{make_svg_leaf(tree, parsed.element, style)};
    tree.add_child(root, laid.box.node);
    tree.compute_layout(root, platform::layout::AvailableSpace::definite(500),
                        platform::layout::AvailableSpace::max_content());
    laid.width = tree.layout(laid.box.node).width;
    laid.height = tree.layout(laid.box.node).height;
    return laid;
}

TEST(SvgLeaf, BoxSizeFromAttributesAndViewBox) {
    const std::string body = "<rect width='4' height='4' fill='#0f0'/>";
    struct Case {
        const char* name;
        std::string html;
        float width, height;
    };
    // Each side is settled separately: its attribute comes first, then the view box, then 24. So a
    // width of 32 with a view box of 16 by 16 gives 32 by 16 and does not scale the height. View
    // box sides below one, negative ones included, do not prevent a picture.
    const Case cases[] = {
        {"view box and width", "<svg viewBox='0 0 16 16' width='32'>" + body + "</svg>", 32, 16},
        {"view box only", "<svg viewBox='0 0 30 20'>" + body + "</svg>", 30, 20},
        {"attributes only", "<svg width='20px' height='10'>" + body + "</svg>", 20, 10},
        {"view box raised to one", "<svg viewBox='0 0 -5 0.25' width='8' height='8'>" + body + "</svg>", 8, 8},
        {"capital attribute names", "<svg VIEWBOX='0 0 12 6'>" + body + "</svg>", 12, 6},
        {"neither view box nor size", "<svg>" + body + "</svg>", 24, 24},
    };
    for (const Case& c : cases) {
        Laid laid = lay_out_svg(c.html);
        EXPECT_TRUE(laid.box.image) << c.name;
        EXPECT_EQ(laid.width, c.width) << c.name;
        EXPECT_EQ(laid.height, c.height) << c.name;
        EXPECT_FALSE(laid.box.polyline) << c.name;
    }
}

// The width from the style sheet holds against the 16 of the view box and is half of the 500 pixel
// root. The height is not styled, so it still comes from the view box.
TEST(SvgLeaf, StyleSheetWidthIsKept) {
    Laid laid = lay_out_svg("<svg class=wide viewBox='0 0 16 16'><rect width='4' height='4'/></svg>",
                            {StyleRule{SelectorKind::Class, "wide", "width: 50%"}});
    ASSERT_TRUE(laid.box.image);
    EXPECT_EQ(laid.width, 250);
    EXPECT_EQ(laid.height, 16);
}

// The "<" in an attribute name passes the HTML parser but makes the written markup invalid XML.
// The picture is therefore refused and the fallback has to read the path itself.
TEST(SvgLeaf, RejectedMarkupGivesThePolylineOfItsFirstPath) {
    struct Case {
        const char* name;
        const char* html;
        std::vector<std::pair<float, float>> points;
        Rgb stroke;
        float view_width, view_height;
    };
    // Numbers are taken in pairs whatever the command letter: "M1,2l3,4 5" gives (1, 2) and (3,
    // 4), and the 5 without a partner is dropped. The search goes into a group but not into a path
    // without data, so "M7 7" is passed over for the next sibling. A missing or unreadable stroke
    // gives the default blue. The view size is 24 by 24 without a view box and 100 by 40 with a
    // malformed one.
    const Case cases[] = {
        {"no view box", "<svg><path bad<name='1' d='M10 10 L90 40'/></svg>", {{10, 10}, {90, 40}}, {106, 167, 255}, 24, 24},
        {"comma view box is malformed", "<svg viewBox='0,0,10,10' bad<name='1'><path d='M1,2l3,4 5'/></svg>",
         {{1, 2}, {3, 4}}, {106, 167, 255}, 100, 40},
        {"stroke colour and nested path", "<svg viewBox='0 0 50 60' a<b=1><g><path/><path d='M5 6' stroke='#f00'/></g></svg>",
         {{5, 6}}, {255, 0, 0}, 50, 60},
        {"path without data hides its children",
         "<svg a<b=1><path><path d='M7 7'/></path><path d='M8 8' stroke='nonsense'/></svg>", {{8, 8}},
         {106, 167, 255}, 24, 24},
    };
    for (const Case& c : cases) {
        Laid laid = lay_out_svg(c.html);
        EXPECT_FALSE(laid.box.image) << c.name;
        ASSERT_TRUE(laid.box.polyline) << c.name;
        EXPECT_EQ(laid.box.polyline->points, c.points) << c.name;
        EXPECT_EQ(laid.box.polyline->stroke, c.stroke) << c.name;
        EXPECT_EQ(laid.box.polyline->view_box_width, c.view_width) << c.name;
        EXPECT_EQ(laid.box.polyline->view_box_height, c.view_height) << c.name;
        // The engine style is the element's own: nothing gives it a size.
        EXPECT_EQ(laid.width, 0) << c.name;
    }
}

// The markup is well formed, but its view box is too large to draw, and with no path in it there
// is nothing for a polyline either.
TEST(SvgLeaf, NoPictureAndNoPathGivesAnEmptyBox) {
    Laid laid = lay_out_svg("<svg viewBox='0 0 100000 100000'><rect width='5' height='5'/></svg>");
    EXPECT_FALSE(laid.box.image);
    EXPECT_FALSE(laid.box.polyline);
}

TEST(RenderInlineSvg, NamespaceAddedOnlyWhenNoXmlnsAppears) {
    Parsed plain("<svg viewBox='0 0 8 8'><rect width='8' height='8' fill='#00f'/></svg>", "svg");
    auto image = render_inline_svg(plain.element);
    ASSERT_TRUE(image);
    // The page gives no namespace, so a blue pixel shows that the added one reached the renderer.
    EXPECT_EQ(pixel(*image, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    // The markup is written anew from the parsed tree, so quotes become double and the empty rect
    // gets a closing tag.
    EXPECT_EQ(inline_svg_markup(plain.element),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"><rect width=\"8\" height=\"8\" "
              "fill=\"#00f\"></rect></svg>");
    // An xmlns:xlink declaration counts as xmlns: the markup goes unchanged, without the SVG namespace.
    Parsed xlink("<svg xmlns:xlink='http://www.w3.org/1999/xlink' viewBox='0 0 8 8'><rect width='8' height='8'/></svg>",
                 "svg");
    EXPECT_EQ(inline_svg_markup(xlink.element),
              "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 8 8\"><rect width=\"8\" "
              "height=\"8\"></rect></svg>");
}

}  // namespace
}  // namespace quilldash
