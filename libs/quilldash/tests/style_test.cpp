/*
 * Tests the two steps from CSS text to layout input: parse_declarations turns declarations into an
 * ElementStyle, and to_layout_style turns that into the layout engine's Style. The defaults of
 * both are pinned first, because the last test starts from a default Style and changes just the
 * fields a declaration should touch. Whole structs are compared there, so a setting that leaks
 * into another field fails too.
 */
#include "quilldash/style.hpp"

#include <gtest/gtest.h>

#include "print.hpp"
#include "quilldash/css.hpp"

namespace quilldash {
namespace {

namespace layout = platform::layout;
using L = StyleLength;

// Parsing nothing with colour 230, 230, 230 and size 16 must equal a default ElementStyle, so the
// struct's own defaults have to stay in step with these root values.
TEST(ElementStyleDefaults, FreshRootStyle) {
    const ElementStyle s = parse_declarations("", Rgb{230, 230, 230}, 16);
    EXPECT_EQ(s, ElementStyle{});
    EXPECT_EQ(s.color, (Rgb{230, 230, 230}));
    EXPECT_EQ(s.font_size, 16);
    EXPECT_EQ(s.line_height, 1.25f);
    EXPECT_FALSE(s.background || s.background_alpha || s.opacity || s.box_shadow || s.border_color);
    EXPECT_FALSE(s.border_top || s.border_right || s.border_bottom || s.border_left);
    EXPECT_EQ(s.border_radius, 0);
    EXPECT_FALSE(s.hidden);
    EXPECT_FALSE(s.bold);
    EXPECT_EQ(s.display, layout::Display::Flex);
    EXPECT_EQ(s.flex_direction, layout::FlexDirection::Row);
    EXPECT_EQ(s.flex_wrap, layout::FlexWrap::NoWrap);
    EXPECT_EQ(s.flex_grow, 0);
    EXPECT_EQ(s.flex_shrink, 1);
    // Sizes start as automatic, the minimum ones included, whereas margins, padding, borders and
    // gaps start at a real 0 px.
    for (L l : {s.flex_basis, s.width, s.height, s.min_width, s.min_height, s.max_width, s.max_height})
        EXPECT_EQ(l, L::automatic());
    const Sides zero{L::px(0), L::px(0), L::px(0), L::px(0)};
    EXPECT_EQ(s.margin, zero);
    EXPECT_EQ(s.padding, zero);
    EXPECT_EQ(s.border_width, zero);
    EXPECT_EQ(s.column_gap, L::px(0));
    EXPECT_EQ(s.row_gap, L::px(0));
    EXPECT_TRUE(StyleRule{}.name.empty());
    EXPECT_EQ(StyleRule{}.kind, SelectorKind::Universal);
}

// If the two sets of defaults drifted apart, every element without styles would be laid out
// differently from a plain engine node.
TEST(LayoutStyleConversion, DefaultsKeepTheEnginesDefaults) {
    EXPECT_EQ(to_layout_style(ElementStyle{}), layout::Style{});
}

TEST(LayoutStyleConversion, CarriesTheLayoutSettings) {
    struct Case {
        const char* declarations;
        // Edits a default Style into the expected one, so each case names just the fields that
        // differ.
        void (*expect)(layout::Style&);
    };
    const Case cases[] = {
        {"width: 50%; height: 20px; min-width: 0; max-width: 300px; min-height: 5px; max-height: 9px",
         [](layout::Style& s) {
             // Percentages become fractions of one, so 50% is 0.5.
             s.width = layout::Dimension::fraction(0.5f);
             s.height = layout::Dimension::px(20);
             s.min_width = layout::Dimension::px(0);
             s.max_width = layout::Dimension::px(300);
             s.min_height = layout::Dimension::px(5);
             s.max_height = layout::Dimension::px(9);
         }},
        {"margin: 0 auto; width: 10px; padding: 1px 2px 3px 4px",
         [](layout::Style& s) {
             // The engine's order is left, right, top, bottom, while CSS shorthand runs top,
             // right, bottom, left. So "0 auto" gives automatic left and right, and the padding 1
             // 2 3 4 below becomes 4, 2, 1, 3.
             s.margin = {layout::Dimension::automatic(), layout::Dimension::automatic(), layout::Dimension::px(0),
                         layout::Dimension::px(0)};
             s.width = layout::Dimension::px(10);
             s.padding = {layout::Dimension::px(4), layout::Dimension::px(2), layout::Dimension::px(1),
                          layout::Dimension::px(3)};
         }},
        {"border: #fff; border-left: 3px solid #000",
         [](layout::Style& s) { s.border = {3, 1, 1, 1}; }},
        {"flex: 2; flex-direction: column; flex-wrap: wrap; gap: 6px",
         [](layout::Style& s) {
             // A lone number in flex sets the growth and also a basis of 0 px in place of
             // automatic; the shrink factor keeps its default.
             s.flex_grow = 2;
             s.flex_basis = layout::Dimension::px(0);
             s.flex_direction = layout::FlexDirection::Column;
             s.flex_wrap = layout::FlexWrap::Wrap;
             s.column_gap = s.row_gap = 6;
         }},
        {"justify-content: space-evenly; align-items: center; align-self: end",
         [](layout::Style& s) {
             s.justify_content = layout::JustifyContent::SpaceEvenly;
             s.align_items = layout::AlignItems::Center;
             s.align_self = layout::AlignSelf::End;
         }},
        {"align-self: stretch", [](layout::Style& s) { s.align_self = layout::AlignSelf::Stretch; }},
        // Paint settings do not reach the layout.
        {"color: red; background: #fff; opacity: 0.5; font-size: 30px; display: none", [](layout::Style&) {}},
    };
    // The colour and font size passed in are arbitrary, since paint settings do not reach the
    // result.
    for (const Case& c : cases) {
        layout::Style expected;
        c.expect(expected);
        EXPECT_EQ(to_layout_style(parse_declarations(c.declarations, Rgb{}, 16)), expected) << c.declarations;
    }
}

}  // namespace
}  // namespace quilldash
