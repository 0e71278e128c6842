#include "quilldash/paint.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <functional>
#include <vector>
#include <limits>

namespace quilldash {
namespace {

namespace layout = platform::layout;
using Pixel = std::array<std::uint8_t, 4>;

// A picture filled with one colour and a layout tree whose boxes are placed by fixed sizes and margins.
struct Canvas {
    PageImage image;
    layout::LayoutTree tree;
    TextSystem fonts;
    GlyphCache cache;

    Canvas(std::uint32_t width, std::uint32_t height, Pixel fill = {0, 0, 0, 255}) {
        image.width = width;
        image.height = height;
        image.pixels.resize(std::size_t{width} * height * 4);
        for (std::size_t i = 0; i < image.pixels.size(); i += 4)
            std::copy(fill.begin(), fill.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // A box of w × h at (x, y) inside its parent, placed by margins.
    layout::NodeId node(float x, float y, float w, float h) {
        layout::Style style;
        style.position = layout::Position::Absolute;
        style.inset = {layout::Dimension::px(x), layout::Dimension::automatic(), layout::Dimension::px(y),
                       layout::Dimension::automatic()};
        style.width = layout::Dimension::px(w);
        style.height = layout::Dimension::px(h);
        return tree.new_node(style);
    }

    // Paints `box` placed on a stage at (0, 0) the size of the picture, so its position is absolute.
    void paint(RenderBox& box) {
        layout::Style stage_style;
        stage_style.width = layout::Dimension::px(static_cast<float>(image.width));
        stage_style.height = layout::Dimension::px(static_cast<float>(image.height));
        const layout::NodeId stage = tree.new_node(stage_style);
        tree.add_child(stage, box.node);
        tree.compute_layout(stage, layout::AvailableSpace::definite(static_cast<float>(image.width)),
                            layout::AvailableSpace::max_content());
        paint_node(box, 0, 0, tree, fonts, cache, image, 1.0f);
    }

    Pixel at(std::uint32_t x, std::uint32_t y) const {
        const std::size_t i = (std::size_t{y} * image.width + x) * 4;
        return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]};
    }
};

RenderBox box_at(Canvas& canvas, float x, float y, float w, float h) {
    RenderBox box;
    box.node = canvas.node(x, y, w, h);
    return box;
}

const Rgb white{255, 255, 255};
const Pixel black_pixel{0, 0, 0, 255};
const Pixel white_pixel{255, 255, 255, 255};

TEST(Paint, OpacityMultipliesDownTheTree) {
    Canvas canvas(20, 20);
    RenderBox parent = box_at(canvas, 0, 0, 20, 20);
    parent.opacity = 0.5f;
    RenderBox child = box_at(canvas, 0, 0, 10, 10);
    child.opacity = 0.5f;
    child.background = white;
    canvas.tree.add_child(parent.node, child.node);
    parent.children.push_back(child);
    canvas.paint(parent);
    EXPECT_EQ(canvas.at(5, 5), (Pixel{63, 63, 63, 255}));  // 255 × 0.25, truncated
    EXPECT_EQ(canvas.at(15, 15), black_pixel);
}

TEST(Paint, BackgroundAlphaAndOpacity) {
    struct Case {
        const char* name;
        std::optional<float> background_alpha;
        std::optional<float> opacity;
        Pixel pixel;
    };
    const Case cases[] = {
        {"rgba under opacity", 0.5f, 0.5f, {63, 63, 63, 255}},
        {"rgba alone", 0.5f, std::nullopt, {127, 127, 127, 255}},
        {"full alpha replaces", std::nullopt, std::nullopt, white_pixel},
        {"zero opacity leaves the pixel", std::nullopt, 0.0f, black_pixel},
    };
    for (const Case& c : cases) {
        Canvas canvas(10, 10);
        RenderBox box = box_at(canvas, 0, 0, 10, 10);
        box.background = white;
        box.background_alpha = c.background_alpha;
        box.opacity = c.opacity;
        canvas.paint(box);
        EXPECT_EQ(canvas.at(3, 3), c.pixel) << c.name;
    }
}

TEST(Paint, RoundedCornersAndDisc) {
    Canvas canvas(100, 40);
    RenderBox box = box_at(canvas, 0, 0, 100, 40);
    box.background = white;
    box.border_radius = 8;
    canvas.paint(box);
    EXPECT_EQ(canvas.at(0, 0), black_pixel);
    EXPECT_EQ(canvas.at(99, 39), black_pixel);
    EXPECT_EQ(canvas.at(4, 4), white_pixel);
    EXPECT_EQ(canvas.at(50, 0), white_pixel);

    Canvas disc(40, 40);
    RenderBox round = box_at(disc, 0, 0, 40, 40);
    round.background = white;
    round.border_radius = 100;  // limited to 20
    disc.paint(round);
    EXPECT_EQ(disc.at(20, 0), white_pixel);
    EXPECT_EQ(disc.at(5, 5), black_pixel);  // centre 14.5 px from the circle's centre on both axes: outside
    EXPECT_EQ(disc.at(6, 6), white_pixel);
    EXPECT_EQ(disc.at(0, 20), white_pixel);
    EXPECT_EQ(disc.at(0, 0), black_pixel);
}

TEST(Paint, ShadowInFiveLayers) {
    Canvas canvas(60, 60, white_pixel);
    RenderBox sharp = box_at(canvas, 5, 5, 10, 10);
    sharp.box_shadow = BoxShadow{0, 0, 0, {0, 0, 0}, 0.5f};
    canvas.paint(sharp);
    // The same rectangle five times at a tenth each: 255 → 229 → 206 → 185 → 166 → 149.
    EXPECT_EQ(canvas.at(7, 7), (Pixel{149, 149, 149, 255}));
    EXPECT_EQ(canvas.at(4, 7), white_pixel);

    Canvas blurred(60, 60, white_pixel);
    RenderBox soft = box_at(blurred, 20, 20, 10, 10);
    soft.box_shadow = BoxShadow{2, 0, 10, {0, 0, 0}, 0.5f};
    blurred.paint(soft);
    EXPECT_EQ(blurred.at(14, 25), (Pixel{229, 229, 229, 255}));  // only the outermost layer (8 px out)
    EXPECT_EQ(blurred.at(13, 25), white_pixel);
    EXPECT_EQ(blurred.at(39, 25), (Pixel{229, 229, 229, 255}));
    EXPECT_EQ(blurred.at(40, 25), white_pixel);
    EXPECT_EQ(blurred.at(25, 25), (Pixel{149, 149, 149, 255}));  // all five under the box
}

TEST(Paint, AllSidesRingIsTheOuterPixels) {
    Canvas canvas(12, 12);
    RenderBox box = box_at(canvas, 1, 1, 10, 10);
    box.background = Rgb{0, 0, 255};
    box.border_color = Rgb{255, 0, 0};
    canvas.paint(box);
    const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    for (std::uint32_t i = 1; i <= 10; ++i) {
        EXPECT_EQ(canvas.at(i, 1), red);
        EXPECT_EQ(canvas.at(i, 10), red);
        EXPECT_EQ(canvas.at(1, i), red);
        EXPECT_EQ(canvas.at(10, i), red);
    }
    EXPECT_EQ(canvas.at(2, 2), blue);
    EXPECT_EQ(canvas.at(9, 9), blue);
    EXPECT_EQ(canvas.at(0, 0), black_pixel);
    EXPECT_EQ(canvas.at(11, 11), black_pixel);
}

TEST(Paint, RoundRingUnderOpacityIsBlended) {
    Canvas canvas(20, 20);
    RenderBox box = box_at(canvas, 0, 0, 20, 20);
    box.border_color = white;
    box.opacity = 0.5f;
    canvas.paint(box);
    EXPECT_EQ(canvas.at(10, 0), (Pixel{127, 127, 127, 255}));
    EXPECT_EQ(canvas.at(10, 1), black_pixel);  // centre 1.5 lies inside the inner shape
    EXPECT_EQ(canvas.at(0, 10), (Pixel{127, 127, 127, 255}));
    EXPECT_EQ(canvas.at(19, 10), (Pixel{127, 127, 127, 255}));
}

struct RingCase {
    const char* name;
    float radius, opacity;
    Pixel line;
};

// Every way of drawing the all-sides border gives a line one pixel wide on each of the four sides.
TEST(Paint, AllSidesRingIsOnePixelWideOnEverySide) {
    const RingCase cases[] = {
        {"square and opaque", 0, 1, white_pixel},
        {"rounded", 6, 1, white_pixel},
        {"translucent", 0, 0.5f, Pixel{127, 127, 127, 255}},
        {"rounded and translucent", 6, 0.5f, Pixel{127, 127, 127, 255}},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(24, 24);
        RenderBox box = box_at(canvas, 2, 2, 20, 20);
        box.border_color = white;
        box.border_radius = c.radius;
        box.opacity = c.opacity;
        canvas.paint(box);
        // Across the middle row and down the middle column: line, inside, inside ... inside, line.
        for (std::uint32_t along : {2u, 21u}) {
            EXPECT_EQ(canvas.at(along, 12), c.line);
            EXPECT_EQ(canvas.at(12, along), c.line);
        }
        for (std::uint32_t inside : {3u, 20u}) {
            EXPECT_EQ(canvas.at(inside, 12), black_pixel);
            EXPECT_EQ(canvas.at(12, inside), black_pixel);
        }
    }
}

TEST(Paint, LeftBorderOfThreePixels) {
    Canvas canvas(120, 40);
    RenderBox box = box_at(canvas, 10, 10, 100, 20);
    box.background = Rgb{0, 0, 255};
    box.border_left = BorderSide{3, {255, 0, 0}};
    canvas.paint(box);
    const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    for (std::uint32_t row : {10u, 20u, 29u}) {
        EXPECT_EQ(canvas.at(10, row), red);
        EXPECT_EQ(canvas.at(12, row), red);
        EXPECT_EQ(canvas.at(13, row), blue);
    }
    EXPECT_EQ(canvas.at(10, 30), black_pixel);
    EXPECT_EQ(canvas.at(9, 15), black_pixel);
}

TEST(Paint, ImagesScaleByNearestNeighbour) {
    Canvas canvas(6, 6);
    RenderBox box = box_at(canvas, 1, 1, 4, 4);
    box.image = DecodedImage{{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0}, 2, 2};
    canvas.paint(box);
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    for (std::uint32_t dy = 0; dy < 2; ++dy) {
        for (std::uint32_t dx = 0; dx < 2; ++dx) {
            EXPECT_EQ(canvas.at(1 + dx, 1 + dy), red);
            EXPECT_EQ(canvas.at(3 + dx, 1 + dy), green);
            EXPECT_EQ(canvas.at(1 + dx, 3 + dy), blue);
            EXPECT_EQ(canvas.at(3 + dx, 3 + dy), black_pixel);  // a transparent source pixel
        }
    }
    EXPECT_EQ(canvas.at(0, 0), black_pixel);
    EXPECT_EQ(canvas.at(5, 5), black_pixel);
}

// A source picture whose every pixel holds its own column and row, so a painted pixel tells where it came from.
DecodedImage numbered_picture(std::uint32_t width, std::uint32_t height) {
    DecodedImage picture;
    picture.width = width;
    picture.height = height;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            picture.pixels.push_back(static_cast<std::uint8_t>(x & 0xFF));
            picture.pixels.push_back(static_cast<std::uint8_t>(x >> 8));
            picture.pixels.push_back(static_cast<std::uint8_t>(y));
            picture.pixels.push_back(255);
        }
    }
    return picture;
}

// Each target pixel takes the source pixel under its centre.
TEST(Paint, ImagesSampleTheSourcePixelUnderEachPixelsCentre) {
    struct Case {
        const char* name;
        std::uint32_t source_width, source_height, width, height;
        std::function<std::uint32_t(std::uint32_t)> column, row;  // the source index of a target index
    };
    auto same = [](std::uint32_t t) { return t; };
    auto from_list = [](std::vector<std::uint32_t> list) {
        return [list](std::uint32_t t) { return list.at(t); };
    };
    const Case cases[] = {
        {"a chart drawn at its own size is an exact copy", 600, 200, 600, 200, same, same},
        {"twice the size repeats every pixel exactly twice", 7, 5, 14, 10, [](std::uint32_t t) { return t / 2; },
         [](std::uint32_t t) { return t / 2; }},
        {"half the size takes the second of every two pixels", 12, 8, 6, 4,
         [](std::uint32_t t) { return 2 * t + 1; }, [](std::uint32_t t) { return 2 * t + 1; }},
        {"one and a half times", 10, 6, 15, 9, from_list({0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7, 8, 9, 9}),
         from_list({0, 1, 1, 2, 3, 3, 4, 5, 5})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(c.width + 2, c.height + 2);
        RenderBox box = box_at(canvas, 1, 1, static_cast<float>(c.width), static_cast<float>(c.height));
        box.image = numbered_picture(c.source_width, c.source_height);
        canvas.paint(box);
        std::size_t wrong = 0;
        for (std::uint32_t y = 0; y < c.height; ++y) {
            for (std::uint32_t x = 0; x < c.width; ++x) {
                const Pixel p = canvas.at(1 + x, 1 + y);
                const std::uint32_t column = p[0] | (std::uint32_t{p[1]} << 8), row = p[2];
                if (column != c.column(x) || row != c.row(y)) {
                    if (wrong++ < 3) ADD_FAILURE() << "pixel " << x << "," << y << " from " << column << "," << row;
                }
            }
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(canvas.at(0, 0), black_pixel);
        EXPECT_EQ(canvas.at(c.width + 1, c.height + 1), black_pixel);
    }
}

TEST(Paint, PolylineIsOpaqueEvenInATranslucentBox) {
    Canvas canvas(24, 24);
    RenderBox box = box_at(canvas, 0, 0, 20, 20);
    box.opacity = 0.5f;
    box.polyline = Polyline{{{0, 0}, {10, 10}}, {255, 0, 0}, 10, 10};
    canvas.paint(box);
    const Pixel red{255, 0, 0, 255};
    EXPECT_EQ(canvas.at(0, 0), red);
    EXPECT_EQ(canvas.at(1, 1), red);
    EXPECT_EQ(canvas.at(10, 10), red);
    EXPECT_EQ(canvas.at(21, 21), red);  // the 2 × 2 dot at the end
    EXPECT_EQ(canvas.at(22, 22), black_pixel);
    EXPECT_EQ(canvas.at(0, 10), black_pixel);
}

TEST(Paint, NoClipping) {
    Canvas canvas(40, 10);
    RenderBox parent = box_at(canvas, 0, 0, 10, 10);
    RenderBox child = box_at(canvas, 30, 0, 5, 5);  // beyond the parent's right edge
    child.background = white;
    canvas.tree.add_child(parent.node, child.node);
    parent.children.push_back(child);
    canvas.paint(parent);
    EXPECT_EQ(canvas.at(32, 2), white_pixel);
}

TEST(Paint, WritesOutsideThePictureAreSkipped) {
    Canvas canvas(10, 10);
    RenderBox box = box_at(canvas, -5, -5, 1e9f, 1e9f);
    box.background = white;
    box.border_color = Rgb{255, 0, 0};
    box.box_shadow = BoxShadow{0, 0, 4, {0, 0, 0}, 1};
    canvas.paint(box);
    EXPECT_EQ(canvas.at(9, 9), white_pixel);
}

TEST(Paint, TextIsDrawnInItsColourInsideTheBox) {
    Canvas canvas(200, 40);
    RenderBox box = box_at(canvas, 0, 0, 200, 40);
    box.text = BoxText{"Hello", 20, {255, 0, 0}, true};
    box.lines.underline = true;
    canvas.paint(box);
    std::size_t red = 0;
    for (std::uint32_t y = 0; y < 40; ++y)
        for (std::uint32_t x = 0; x < 200; ++x) {
            const Pixel p = canvas.at(x, y);
            if (p[0] > 128 && p[1] == 0) ++red;
            EXPECT_EQ(p[3], 255);
        }
    EXPECT_GT(red, 100u);
    // The underline: one full row at 1.05 × 20 px below the origin.
    EXPECT_EQ(canvas.at(150, 21), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(canvas.at(150, 30), black_pixel);
}

// Each line of a text is drawn across the text's box on its own row: under the baseline (1.05 font sizes down),
// at the top of the capitals (0.05) and through the small letters (0.68); and nowhere else.
TEST(Paint, EachLineIsDrawnOnItsRow) {
    struct Case {
        const char* name;
        TextLines lines;
        std::vector<std::uint32_t> rows;
    };
    const Case cases[] = {
        {"underline", {true, false, false}, {21}},
        {"overline", {false, true, false}, {1}},
        {"line-through", {false, false, true}, {14}},
        {"all three", {true, true, true}, {1, 14, 21}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(200, 30);
        RenderBox box = box_at(canvas, 0, 0, 200, 30);
        box.text = BoxText{"Hi", 20, white, false};
        box.lines = c.lines;
        canvas.paint(box);
        // A line about 1.4 px thick covers its row and may touch the rows on either side.
        const auto near = [&](std::uint32_t y) {
            return std::any_of(c.rows.begin(), c.rows.end(), [&](std::uint32_t row) { return y + 1 >= row && y <= row + 1; });
        };
        for (std::uint32_t y = 0; y < 30; ++y) {
            const bool drawn = std::find(c.rows.begin(), c.rows.end(), y) != c.rows.end();
            if (drawn) {
                EXPECT_EQ(canvas.at(150, y), white_pixel) << "row " << y;
            } else if (!near(y)) {
                EXPECT_EQ(canvas.at(150, y), black_pixel) << "row " << y;
            }
        }
    }
}

// The word "the" and its space in a box 60 px wide, followed by a second underlined box: the underline runs on
// under the space only when the two are underlined by one element and the second is on the same line.
TEST(Paint, UnderlineRunsOnUnderTheSpaceToTheNextBoxOfTheLine) {
    struct Case {
        const char* name;
        bool underline_space;
        float next_x, next_y;
        bool space_underlined;
    };
    const Case cases[] = {
        {"one element, one line", true, 60, 0, true},
        {"the next box wrapped onto the next line", true, 0, 30, false},
        {"the next box is not underlined by the same element", false, 60, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(140, 60);
        RenderBox row = box_at(canvas, 0, 0, 140, 60);
        RenderBox first = box_at(canvas, 0, 0, 60, 30);
        first.text = BoxText{"the ", 20, white, false};
        first.lines.underline = true;
        first.space_lines.underline = c.underline_space;
        RenderBox second = box_at(canvas, c.next_x, c.next_y, 60, 30);
        second.text = BoxText{"guide", 20, white, false};
        second.lines.underline = true;
        canvas.tree.add_child(row.node, first.node);
        canvas.tree.add_child(row.node, second.node);
        row.children = {first, second};
        canvas.paint(row);
        EXPECT_EQ(canvas.at(5, 21), white_pixel) << "under the word";
        EXPECT_EQ(canvas.at(55, 21), c.space_underlined ? white_pixel : black_pixel) << "under the space";
    }
}

TEST(SaturatingConversions, Table) {
    EXPECT_EQ(to_pixel(1.9f), 1);
    EXPECT_EQ(to_pixel(-1.9f), -1);
    EXPECT_EQ(to_pixel(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(to_pixel(3e9f), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(to_pixel(-3e9f), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(to_pixel_unsigned(-2), 0u);
    EXPECT_EQ(to_pixel_unsigned(5e9f), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(to_pixel_unsigned(7.99f), 7u);
}

TEST(BlendRect, ArgbColourAtItsAlphaTimesOpacity) {
    PageImage image;
    image.width = image.height = 4;
    image.pixels.assign(64, 0);
    blend_rect(image, 1, 1, 2, 2, 0xFF0000FFu, 0.5f);  // opaque blue at half opacity
    const std::size_t at = (1 * 4 + 1) * 4;
    EXPECT_EQ(image.pixels[at + 2], 127);
    EXPECT_EQ(image.pixels[at + 3], 255);
    EXPECT_EQ(image.pixels[0], 0);
    blend_rect(image, 0, 0, 0, 3, 0xFFFFFFFFu, 1);  // nothing for a zero width
    EXPECT_EQ(image.pixels[3], 0);
}

}  // namespace
}  // namespace quilldash
