#include "quilldash/text.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quilldash {
namespace {

TextMeasure text(std::string t, float size = 16, float line_height = 1.25f, bool mono = false) {
    return TextMeasure{std::move(t), size, line_height, false, mono, std::nullopt};
}

TEST(MeasureText, LineHeightsAndWidths) {
    TextSystem fonts;
    TextMeasure hello_with_space = text("Hello ");
    const auto hello_space = measure_text(&hello_with_space, fonts);
    TextMeasure hello = text("Hello");
    const auto hello_size = measure_text(&hello, fonts);
    EXPECT_EQ(hello_space.height, 20);
    EXPECT_GT(hello_space.width, hello_size.width);  // the trailing space counts
    EXPECT_EQ(hello_space.width, std::ceil(hello_space.width));

    struct Case {
        const char* name;
        TextMeasure measure;
        float height;
    };
    const Case cases[] = {
        {"factor 1.5 at 20 px", text("x", 20, 1.5f), 30},
        {"zero line height is 1.25", text("x", 16, 0), 20},
        {"negative line height is 1.25", text("x", 16, -2), 20},
        {"tiny line height is at least the font size", text("x", 10, 0.1f), 10},
        {"three lines", text("one\ntwo\nthree", 16), 60},
        {"empty text is one line", text("", 16), 20},
    };
    for (const Case& c : cases) EXPECT_EQ(measure_text(&c.measure, fonts).height, c.height) << c.name;
}

TEST(MeasureText, WidestLineOfPre) {
    TextSystem fonts;
    TextMeasure lines = text("ab\nabcdef\nabc", 16, 1.25f, true);
    TextMeasure widest = text("abcdef", 16, 1.25f, true);
    EXPECT_EQ(measure_text(&lines, fonts).width, measure_text(&widest, fonts).width);
    // Monospace: six characters are twice as wide as three.
    TextMeasure three = text("abc", 16, 1.25f, true);
    EXPECT_NEAR(measure_text(&widest, fonts).width, 2 * measure_text(&three, fonts).width, 2);
}

// The space that ends a leaf's text in another face (after inline code, the text around it) is as wide as a
// space of that face, not of the text's own.
TEST(MeasureText, ASpaceInAnotherFaceIsThatFacesSpace) {
    struct Case {
        const char* name;
        const char* word;
        bool monospace;
        TextFace space;
    };
    const Case cases[] = {
        {"text space after monospace code", "--dry-run", true, TextFace{16, false, false}},
        {"monospace space after a plain word", "in", false, TextFace{16, false, true}},
        {"a larger space after small text", "small", false, TextFace{32, false, false}},
    };
    TextSystem fonts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextMeasure word = text(c.word, 16, 1.25f, c.monospace);
        TextMeasure own_space = text(std::string(c.word) + " ", 16, 1.25f, c.monospace);
        TextMeasure other_space = own_space;
        other_space.space_face = c.space;
        TextMeasure space = text(" ", c.space.font_size, 1.25f, c.space.monospace);
        const float word_width = measure_text(&word, fonts).width, space_width = measure_text(&space, fonts).width;
        const platform::layout::Size measured = measure_text(&other_space, fonts);
        // Each width is rounded up on its own, the sum once.
        EXPECT_LE(measured.width, word_width + space_width);
        EXPECT_GE(measured.width, word_width + space_width - 1);
        EXPECT_GT(std::fabs(measured.width - measure_text(&own_space, fonts).width), 2);
        EXPECT_EQ(measured.height, 20) << "the line keeps the text's own height";
    }
}

TEST(MeasureText, LongLinesWrapAt2000Px) {
    TextSystem fonts;
    std::string words;
    for (int i = 0; i < 400; ++i) words += "wrapping ";
    TextMeasure long_line = text(words);
    const auto size = measure_text(&long_line, fonts);
    EXPECT_LE(size.width, 2000);
    EXPECT_GT(size.width, 1500);
    EXPECT_GE(size.height, 40);
    EXPECT_EQ(static_cast<int>(size.height) % 20, 0);  // whole lines of 20 px
}

TEST(MeasureText, NoContextAndNoSizeMeasureZero) {
    TextSystem fonts;
    EXPECT_EQ(measure_text(nullptr, fonts), (platform::layout::Size{0, 0}));
    TextMeasure zero = text("x", 0);
    EXPECT_EQ(measure_text(&zero, fonts), (platform::layout::Size{0, 0}));
}

TEST(MeasureText, BoldIsWider) {
    TextSystem fonts;
    TextMeasure plain = text("Bold words here");
    TextMeasure bold = plain;
    bold.bold = true;
    EXPECT_GT(measure_text(&bold, fonts).width, measure_text(&plain, fonts).width);
}

}  // namespace
}  // namespace quilldash
