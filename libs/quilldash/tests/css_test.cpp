/*
 * Checks how a list of CSS declarations becomes an ElementStyle, and how the smaller parsers for
 * colours, alpha values, numbers and alignment keywords treat odd input. The main table gives each
 * list as text along with the changes it should make to a default style, and the whole style is
 * compared, so an unwanted side effect fails a case as surely as a missing value. Many cases pair
 * a good declaration with a bad one, because properties differ in what a bad value does: some keep
 * the earlier value, others reset it. The later tests call the small parsers directly.
 */
#include "quilldash/css.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "print.hpp"

namespace quilldash {
namespace {

namespace layout = platform::layout;
using L = StyleLength;

// Passed to parse_declarations as the parent's text colour. It differs from the colours the cases
// set, so a colour that was ignored can be told from one that was read.
constexpr Rgb inherited{230, 230, 230};

Sides all(L v) { return {v, v, v, v}; }

// An empty function in expect means that the list leaves the style as it began, either because it
// is ignored or because its values equal the defaults.
struct DeclarationCase {
    const char* name;
    const char* declarations;
    std::function<void(ElementStyle&)> expect;  // changes from the defaults
};

// Found by GoogleTest through argument-dependent lookup; prints the short name in place of the
// bytes of the struct.
void PrintTo(const DeclarationCase& c, std::ostream* os) { *os << c.name; }

class Declarations : public testing::TestWithParam<DeclarationCase> {};

TEST_P(Declarations, GiveTheExpectedStyle) {
    const DeclarationCase& c = GetParam();
    // Colour and font size are the two fields that start from the arguments of parse_declarations;
    // the others start from the defaults of ElementStyle. Both are set before expect runs, so a
    // case can still override them.
    ElementStyle expected;
    expected.color = inherited;
    expected.font_size = 16;
    c.expect(expected);
    EXPECT_EQ(parse_declarations(c.declarations, inherited, 16), expected) << c.declarations;
}

// Declarations are split at semicolons and applied from left to right. A piece without a colon is
// skipped and the rest is still read: "color red; width: 10px" sets just the width.
const DeclarationCase declaration_cases[] = {
    {"empty_list", "", [](ElementStyle&) {}},
    {"empty_last_piece", "color:red;", [](ElementStyle& s) { s.color = {255, 0, 0}; }},
    {"piece_without_colon", "color red; width: 10px", [](ElementStyle& s) { s.width = L::px(10); }},
    {"later_declaration_wins", "margin:10px 0;margin:0", [](ElementStyle&) {}},
    {"property_names_are_case_sensitive", "Color: red; COLOR: blue", [](ElementStyle&) {}},
    {"important_breaks_plain_values", "width: 10px !important; color: #fff !important",
     [](ElementStyle& s) { s.color = {255, 255, 255}; }},
    // Margins.
    {"margin_auto_without_width_is_full_width", "margin: 0 auto",
     [](ElementStyle& s) {
         // Sides lists left, right, top, bottom, not the CSS order. "0 auto" means 0 for top and
         // bottom and auto for left and right, so the two automatic values come first.
         s.margin = {L::automatic(), L::automatic(), L::px(0), L::px(0)};
         // An auto side in the margin shorthand makes the element full width when no width was
         // set. The cases below fix the limits of this: a later margin without auto takes it back,
         // and margin-left alone does not cause it.
         s.width = L::fraction(1);
     }},
    {"margin_auto_keeps_an_explicit_width", "width: 300px; margin: 0 auto",
     [](ElementStyle& s) {
         s.margin = {L::automatic(), L::automatic(), L::px(0), L::px(0)};
         // A width that was read wins over the full width, whether it stands before the margin or
         // after it.
         s.width = L::px(300);
     }},
    {"margin_auto_keeps_a_later_width", "margin: 0 auto; width: 300px",
     [](ElementStyle& s) {
         s.margin = {L::automatic(), L::automatic(), L::px(0), L::px(0)};
         s.width = L::px(300);
     }},
    {"later_margin_clears_the_auto_width", "margin: 0 auto; margin: 4px", [](ElementStyle& s) { s.margin = all(L::px(4)); }},
    {"failed_width_does_not_count_as_set", "width: auto; margin: auto",
     [](ElementStyle& s) {
         // "width: auto" is not a readable length, so it does not count as an explicit width and
         // the full width still applies.
         s.margin = all(L::automatic());
         s.width = L::fraction(1);
     }},
    {"four_margins_auto_in_the_fourth", "margin: 1px 2px 3px auto",
     [](ElementStyle& s) {
         // The CSS order is top 1, right 2, bottom 3, left auto. Rearranged to left, right, top,
         // bottom that is auto, 2, 1, 3.
         s.margin = {L::automatic(), L::px(2), L::px(1), L::px(3)};
         s.width = L::fraction(1);
     }},
    {"three_margins", "margin: 1px 2% 3px",
     [](ElementStyle& s) { s.margin = {L::fraction(0.02f), L::fraction(0.02f), L::px(1), L::px(3)}; }},
    {"single_side_auto_sets_no_width", "margin-left: auto", [](ElementStyle& s) { s.margin.left = L::automatic(); }},
    {"bad_margin_side_is_zero", "margin-left: 7px; margin-left: abc", [](ElementStyle&) {}},
    {"five_margins_are_all_zero", "margin: 9px; margin: 1px 2px 3px 4px 5px", [](ElementStyle&) {}},
    {"margin_pxpx", "margin-top: 10pxpx", [](ElementStyle& s) { s.margin.top = L::px(10); }},
    // Padding.
    {"bad_padding_side_keeps_the_earlier_value", "padding-left: 6px; padding-left: abc",
     [](ElementStyle& s) { s.padding.left = L::px(6); }},
    {"padding_drops_percentages", "padding: 4px 5%", [](ElementStyle& s) { s.padding = all(L::px(4)); }},
    {"padding_of_only_percentages_is_zero", "padding: 3px; padding: 5%", [](ElementStyle&) {}},
    {"padding_four_sides", "padding: 1px 2px 3px 4px",
     [](ElementStyle& s) { s.padding = {L::px(4), L::px(2), L::px(1), L::px(3)}; }},
    {"padding_two_sides", "padding: 2px 0 2px 14px",
     [](ElementStyle& s) { s.padding = {L::px(14), L::px(0), L::px(2), L::px(2)}; }},
    // Sizes.
    {"bad_width_keeps_the_earlier_value", "width: 40%; width: abc", [](ElementStyle& s) { s.width = L::fraction(0.4f); }},
    {"em_is_not_understood", "width: 2em; height: 10 px", [](ElementStyle& s) { s.height = L::px(10); }},
    {"percentage_min_height_is_ignored", "min-height: 50%; max-height: 20px",
     [](ElementStyle& s) { s.max_height = L::px(20); }},
    {"min_and_max_widths", "min-width: 0; max-width: 75 %",
     [](ElementStyle& s) {
         // A zero without a unit is read as pixels. In the next value the blank before the percent
         // sign is accepted, and 75 becomes the fraction 0.75.
         s.min_width = L::px(0);
         s.max_width = L::fraction(0.75f);
     }},
    {"gap_sets_both", "gap: 12px", [](ElementStyle& s) { s.column_gap = s.row_gap = L::px(12); }},
    // Flex.
    {"flex_with_three_values_is_zero", "flex-grow: 3; flex: 1 1 auto", [](ElementStyle& s) { s.flex_basis = L::px(0); }},
    {"flex_number", "flex: 2",
     [](ElementStyle& s) {
         // A single number sets the grow factor and also a basis of zero. A value of three parts
         // such as "1 1 auto" is not read as a number: it resets the grow factor to zero, even
         // after "flex-grow: 3", and still sets the basis.
         s.flex_grow = 2;
         s.flex_basis = L::px(0);
     }},
    {"flex_grow_bad_is_zero", "flex-grow: 2; flex-grow: x", [](ElementStyle&) {}},
    {"flex_direction_column", "flex-direction: column; flex-wrap: nowrap",
     [](ElementStyle& s) { s.flex_direction = layout::FlexDirection::Column; }},
    {"flex_direction_reverse_is_row", "flex-direction: column; flex-direction: column-reverse; flex-wrap: x",
     [](ElementStyle& s) { s.flex_wrap = layout::FlexWrap::Wrap; }},
    {"wrap_reverse", "flex-wrap: wrap-reverse", [](ElementStyle& s) { s.flex_wrap = layout::FlexWrap::WrapReverse; }},
    {"justify_keywords", "justify-content: flex-end; align-items: baseline; align-self: nonsense",
     [](ElementStyle& s) {
         s.justify_content = layout::JustifyContent::End;
         s.align_items = layout::AlignItems::Baseline;
         // An unknown alignment keyword gives Stretch instead of being ignored, so a misspelt
         // value still overwrites an earlier one.
         s.align_self = layout::AlignItems::Stretch;
     }},
    {"justify_stretch_is_start", "justify-content: stretch",
     [](ElementStyle& s) { s.justify_content = layout::JustifyContent::Start; }},
    {"text_align_center", "text-align: center",
     [](ElementStyle& s) {
         // In flex layout justify_content works along the main axis and align_items across it.
         // text-align sets both, so it also replaces values that earlier declarations gave to
         // either property.
         s.justify_content = layout::JustifyContent::Center;
         s.align_items = layout::AlignItems::Center;
     }},
    {"text_align_right", "text-align: right",
     [](ElementStyle& s) {
         s.justify_content = layout::JustifyContent::End;
         s.align_items = layout::AlignItems::End;
     }},
    // Display.
    {"display_none_stays_hidden", "display: none; display: block", [](ElementStyle& s) { s.hidden = true; }},
    {"display_block_is_ignored", "display: block", [](ElementStyle&) {}},
    // Colours and backgrounds.
    {"rgba_background_then_hex_keeps_alpha", "background: rgba(20,20,20,0.5); background:#fff",
     [](ElementStyle& s) {
         s.background = Rgb{255, 255, 255};
         // Colour and alpha are stored separately, and a hex colour carries no alpha. The later
         // #fff therefore replaces the colour but leaves the 0.5 from the rgba value in force.
         s.background_alpha = 0.5f;
     }},
    {"transparent_background_changes_nothing", "background: transparent", [](ElementStyle&) {}},
    {"background_with_image_and_hex", "background-color: url(x.png) #102030 no-repeat",
     [](ElementStyle& s) { s.background = Rgb{16, 32, 48}; }},
    {"capital_rgb_colour", "color: RGB(10, 20, 30)", [](ElementStyle& s) { s.color = {10, 20, 30}; }},
    {"capital_colour_name", "color: WHITE", [](ElementStyle& s) { s.color = {255, 255, 255}; }},
    {"bad_colour_is_ignored", "color: #ab; color: nocolour", [](ElementStyle&) {}},
    // Opacity.
    {"opacity_clamped", "opacity: 1.7", [](ElementStyle& s) { s.opacity = 1.0f; }},
    {"opacity_negative_clamped", "opacity: -2", [](ElementStyle& s) { s.opacity = 0.0f; }},
    {"opacity_percentage_ignored", "opacity: 0.3; opacity: 50%", [](ElementStyle& s) { s.opacity = 0.3f; }},
    // Borders.
    {"border_with_colour_name_only_is_ignored", "border: 1px solid red", [](ElementStyle&) {}},
    {"border_with_hex_sets_every_width_to_one", "border: 2px solid #ccc",
     [](ElementStyle& s) {
         s.border_color = Rgb{204, 204, 204};
         // The width written in the shorthand is not used: "2px" still gives 1 on each side. A
         // colour must be found for the border to count, and a name among other words is not, so
         // "1px solid red" changes nothing.
         s.border_width = all(L::px(1));
     }},
    {"border_left_side", "border-left: 3px solid #3a3d44",
     [](ElementStyle& s) {
         s.border_left = BorderSide{3, {58, 61, 68}};
         // The width of a single side is stored twice, in border_left and in border_width, and the
         // two have to agree.
         s.border_width.left = L::px(3);
     }},
    {"border_side_without_colour_is_ignored", "border-left: 3px solid", [](ElementStyle&) {}},
    {"border_side_without_width_is_one", "border-bottom: solid #010203",
     [](ElementStyle& s) {
         // Without a width the side falls back to 1, but without a colour the whole declaration is
         // dropped, as the case above shows.
         s.border_bottom = BorderSide{1, {1, 2, 3}};
         s.border_width.bottom = L::px(1);
     }},
    {"border_side_keeps_the_whole_border_colour", "border: #fff; border-top: 2px #000",
     [](ElementStyle& s) {
         s.border_color = Rgb{255, 255, 255};
         // The whole border first sets 1 on each side, then border-top raises the third entry, the
         // top, to 2. Its black is kept in border_top, so the white in border_color survives for
         // the other sides.
         s.border_width = {L::px(1), L::px(1), L::px(2), L::px(1)};
         s.border_top = BorderSide{2, {0, 0, 0}};
     }},
    {"border_radius_single_px", "border-radius: 8px; border-radius: 4px 8px; border-radius: 50%",
     [](ElementStyle& s) { s.border_radius = 8; }},
    // Shadows.
    {"shadow_rgba", "box-shadow: 0 4px 12px rgba(0,0,0,0.3)",
     [](ElementStyle& s) { s.box_shadow = BoxShadow{0, 4, 12, {0, 0, 0}, 0.3f}; }},
    {"shadow_hex_gets_default_alpha", "box-shadow: 0 2px 6px #000",
     [](ElementStyle& s) { s.box_shadow = BoxShadow{0, 2, 6, {0, 0, 0}, 0.4f}; }},
    {"shadow_named_colour_is_black", "box-shadow: 0 1px 2px red",
     [](ElementStyle& s) { s.box_shadow = BoxShadow{0, 1, 2, {0, 0, 0}, 0.4f}; }},
    {"shadow_inset_collects_no_offsets", "box-shadow: inset 0 2px #fff",
     [](ElementStyle& s) { s.box_shadow = BoxShadow{0, 0, 0, {255, 255, 255}, 0.4f}; }},
    {"shadow_none_keeps_the_earlier_one", "box-shadow: 1px 1px 1px #fff; box-shadow: none",
     [](ElementStyle& s) { s.box_shadow = BoxShadow{1, 1, 1, {255, 255, 255}, 0.4f}; }},
    // Fonts.
    {"font_size_px", "font-size: 20px; font-size: 2em", [](ElementStyle& s) { s.font_size = 20; }},
    {"line_height_px_uses_the_final_font_size", "line-height: 24px; font-size: 16px; font-size: 16px",
     [](ElementStyle& s) { s.line_height = 1.5f; }},
    {"line_height_px_wins_over_a_later_number", "line-height: 32px; line-height: 3",
     [](ElementStyle& s) { s.line_height = 2.0f; }},
    {"line_height_zero_is_the_minimum", "line-height: 0", [](ElementStyle& s) { s.line_height = 0.1f; }},
    {"line_height_units_ignored", "line-height: normal; line-height: 150%; line-height: 1.5em", [](ElementStyle&) {}},
    {"line_height_px_with_zero_font_size", "font-size: 0; line-height: 0px",
     [](ElementStyle& s) {
         s.font_size = 0;
         // A pixel line height is divided by the final font size, so 24px at size 16 gives 1.5.
         // With a size of zero that division has no usable result, and the minimum of 0.1 is
         // expected instead.
         s.line_height = 0.1f;
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, Declarations, testing::ValuesIn(declaration_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FontWeight, BoldOnlyFromSixHundred) {
    struct Case {
        const char* value;
        bool bold;
    };
    // The limit is 600, and a leading plus is allowed. 4294967295 is the largest unsigned 32-bit
    // value and counts as bold; one more does not fit and gives not bold. An unreadable or empty
    // value also turns bold off, where many other properties would keep the earlier value.
    const Case cases[] = {
        {"bold", true},   {"bolder", true},  {"700", true},         {"+600", true},     {"600", true},
        {"599", false},   {"-700", false},   {"normal", false},     {"lighter", false}, {"", false},
        {"Bold", false},  {"60 0", false},   {"4294967296", false}, {"+", false},       {"4294967295", true},
    };
    for (const Case& c : cases) {
        // A bold tag default followed by the value: the value decides either way.
        const std::string text = std::string("font-weight:bold; font-weight:") + c.value;
        EXPECT_EQ(parse_declarations(text, inherited, 16).bold, c.bold) << c.value;
    }
}

TEST(ColourParser, FormsAndFallbacks) {
    struct Case {
        const char* text;
        std::optional<Rgb> colour;
    };
    // Channels are clamped to 0 to 255 and lose their fraction, so (300, -4, 12.7) gives 255, 0,
    // 12. Parts that are not numbers are skipped and the first three that remain are used; fewer
    // than three give no colour. Commas are required. Of the hex forms, three digits are doubled
    // (#abc is aa, bb, cc, or 170, 187, 204) and six are taken as they are. A colour name has to
    // be the entire text.
    const Case cases[] = {
        {"rgb(300, -4, 12.7)", Rgb{255, 0, 12}},
        {"rgb(1, x, 2, 3)", Rgb{1, 2, 3}},
        {"rgb(1,2)", std::nullopt},
        {"rgb(255 0 0)", std::nullopt},
        {"rgb(50%, 1, 2, 3)", Rgb{1, 2, 3}},
        {"rgba(1, 2, 3, 0.5)", Rgb{1, 2, 3}},
        {"  rgb (4,5,6)  ", Rgb{4, 5, 6}},
        {"rgbfoo(7,8,9)", Rgb{7, 8, 9}},
        {"rgb(1,2,3", Rgb{1, 2, 3}},
        {"rgb)(1,2,3", Rgb{1, 2, 3}},  // a ")" only before the "(" counts as missing
        {"hsl(1,2,3)", std::nullopt},
        {"#abc", Rgb{170, 187, 204}},
        {"#ABC", Rgb{170, 187, 204}},
        {"##aabbcc", Rgb{170, 187, 204}},
        {"#1a2B3c", Rgb{0x1a, 0x2b, 0x3c}},
        {"#abcd", std::nullopt},
        {"#aabbccdd", std::nullopt},
        {"#ggg", std::nullopt},
        {"#\xc3\xa9\x61", std::nullopt},  // three bytes, not hexadecimal digits
        {"solid #111 #222", Rgb{17, 17, 17}},
        {"#12 #222", std::nullopt},  // only the first "#" token is read
        {"red", Rgb{255, 0, 0}},
        {"GREEN", Rgb{0, 128, 0}},
        {"grey", Rgb{128, 128, 128}},
        {"orange", Rgb{255, 165, 0}},
        {"silver", Rgb{192, 192, 192}},
        {"yellow", Rgb{255, 255, 0}},
        {"Transparent", std::nullopt},
        {"1px solid red", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_color(c.text), c.colour) << c.text;
}

TEST(ColourParser, RgbaAlpha) {
    struct Case {
        const char* text;
        std::optional<float> alpha;
    };
    // The alpha is the fourth part of the rgba form, clamped to 0 to 1; further parts are ignored.
    // A percentage, a missing part or the rgb form gives no value, which differs from an alpha of
    // 1.
    const Case cases[] = {
        {"rgba(0,0,0,0.3)", 0.3f},  {"RGBA( 1, 2, 3, 1.5 )", 1.0f}, {"rgba(1,2,3,-1)", 0.0f},
        {"rgba(1,2,3)", std::nullopt}, {"rgba(1,2,3,50%)", std::nullopt}, {"rgb(1,2,3,0.5)", std::nullopt},
        {"#000", std::nullopt},     {"rgba(1,2,3,0.25,9)", 0.25f},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_rgba_alpha(c.text), c.alpha) << c.text;
}

TEST(NumberGrammar, WholeTextOnly) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    // The entire text has to be a number: a unit, a comma or even a leading blank makes it fail,
    // so callers must trim first. A missing digit on one side of the point is fine, as in "+.5"
    // and "3.", but a lone point or an unfinished exponent is not.
    const Case cases[] = {
        {"12", 12.0f},     {"-1.5", -1.5f},   {"+.5", 0.5f},       {"3.", 3.0f},          {"1e2", 100.0f},
        {"2.5E-1", 0.25f}, {"12px", std::nullopt}, {"1.5em", std::nullopt}, {"1 2", std::nullopt},
        {" 1", std::nullopt}, {"", std::nullopt}, {".", std::nullopt},  {"-", std::nullopt},   {"1e", std::nullopt},
        {"0x10", std::nullopt}, {"1,5", std::nullopt},
        // The words for infinity and not-a-number are not numbers.
        {"inf", std::nullopt}, {"infinity", std::nullopt}, {"NaN", std::nullopt}, {"-inf", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_css_number(c.text), c.value) << c.text;
    // Too large for f32: infinite, and an opacity clamps it to 1.
    EXPECT_EQ(parse_css_number("1e99"), std::numeric_limits<float>::infinity());
    // Infinity passes through the clamp like any large number, so an overflow makes the element
    // fully opaque and does not drop the declaration.
    EXPECT_EQ(parse_declarations("opacity: 1e99", inherited, 16).opacity, 1.0f);
}

TEST(AlignKeyword, Keywords) {
    EXPECT_EQ(parse_align_keyword("start"), layout::AlignItems::Start);
    EXPECT_EQ(parse_align_keyword("flex-start"), layout::AlignItems::Start);
    EXPECT_EQ(parse_align_keyword("flex-end"), layout::AlignItems::End);
    EXPECT_EQ(parse_align_keyword("center"), layout::AlignItems::Center);
    EXPECT_EQ(parse_align_keyword("baseline"), layout::AlignItems::Baseline);
    // Keywords are case-sensitive, so "Center" is unknown and falls back to Stretch, the same
    // result as for any unknown word.
    EXPECT_EQ(parse_align_keyword("Center"), layout::AlignItems::Stretch);
}

TEST(Declarations, InheritOnlyColourAndFontSize) {
    ElementStyle style = parse_declarations("", Rgb{1, 2, 3}, 21);
    EXPECT_EQ(style.color, (Rgb{1, 2, 3}));
    EXPECT_EQ(style.font_size, 21);
    EXPECT_FALSE(style.bold);
    // The line height starts from 1.25 and is not an argument of parse_declarations, so a parent's
    // value does not arrive by this path.
    EXPECT_EQ(style.line_height, 1.25f);
}

TEST(Declarations, UnicodeWhiteSpaceTrimsAndSplits) {
    // U+00A0 and U+3000 around names and values, U+2003 between tokens.
    ElementStyle style =
        parse_declarations("\xc2\xa0width\xe3\x80\x80: 10px\xc2\xa0; margin: 1px\xe2\x80\x83 2px", inherited, 16);
    EXPECT_EQ(style.width, L::px(10));
    // The wide space separates the two tokens, so the margin has two values: 1 for top and bottom,
    // 2 for left and right. If it were kept as part of a token, the value could not be split this
    // way.
    EXPECT_EQ(style.margin, (Sides{L::px(2), L::px(2), L::px(1), L::px(1)}));
}

}  // namespace
}  // namespace quilldash
