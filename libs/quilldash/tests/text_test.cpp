#include "quilldash/text.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quilldash {
namespace {

TextMeasure text(std::string t, float size = 16, float line_height = 1.25f, bool mono = false) {
    return TextMeasure{std::move(t), size, line_height, false, mono};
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
