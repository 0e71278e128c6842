/*
 * Parses small HTML snippets and checks how an element becomes styled text: the declarations that
 * apply to it are joined into one string, and its inline content is flattened into a list of
 * styled runs. One test passes the joined string on to parse_declarations, which ties the built-in
 * tag defaults to the parser that has to read them. The run tests share builder functions whose
 * default values equal the inherited values given to collect_inline_runs, so the two must change
 * together. Strings and runs are compared whole, so separators, order and untouched fields count
 * as well.
 */
#include "quilldash/cascade.hpp"

#include <gtest/gtest.h>

#include "html_fixture.hpp"
#include "print.hpp"
#include "quilldash/css.hpp"
#include "quilldash/document.hpp"

namespace quilldash {
namespace {

using testing_html::Parsed;

// Plays the colour handed down by the parent. OfTheSection passes it in and word() expects it
// back, so a word that returns in another colour got it from a tag default, a rule or a style
// attribute.
constexpr Rgb root_color{230, 230, 230};

// Both strings are taken by value and moved into the rule, so the tables can pass literals. A
// universal rule gets an empty name, as it has no tag, class or id to match.
StyleRule rule(SelectorKind kind, std::string name, std::string declarations) {
    return StyleRule{kind, std::move(name), std::move(declarations)};
}

struct CascadeCase {
    const char* name;
    const char* html;
    const char* tag;
    // In sheet order. The selector kind decides first, and this order decides between rules of the
    // same kind.
    std::vector<StyleRule> rules;
    // The exact joined text rather than a parsed style, so a missing or doubled semicolon fails
    // the case.
    const char* declarations;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of CascadeCase. Without it the parameter would be printed as a dump of its bytes.
void PrintTo(const CascadeCase& c, std::ostream* os) { *os << c.name; }

class Cascade : public testing::TestWithParam<CascadeCase> {};

TEST_P(Cascade, WritesDefaultsRulesAndStyleAttributeInOrder) {
    const CascadeCase& c = GetParam();
    Parsed parsed(c.html, c.tag);
    EXPECT_EQ(compute_element_style(parsed.element, c.rules), c.declarations);
}

// Each expected string is the tag's defaults, a semicolon, the matching rules with a semicolon
// after each, then the style attribute as written. For the paragraph of class x that gives
// "margin:10px 0;", then green from the universal rule, blue from the tag rule and red from the
// class rule, although the sheet lists them the other way round. The semicolon after the defaults
// is written even when there are none, so a plain div gives ";". An id rule comes after the class
// rules, and a rule that does not match adds nothing.
const CascadeCase cascade_cases[] = {
    {"style_attribute_after_tag_defaults", "<p style='margin:0'>x</p>", "p", {}, "margin:10px 0;margin:0"},
    {"no_defaults_no_rules", "<div>x</div>", "div", {}, ";"},
    {"kind_order_beats_source_order",
     "<p class=x>t</p>",
     "p",
     {rule(SelectorKind::Class, "x", "color:red"), rule(SelectorKind::Tag, "p", "color:blue"),
      rule(SelectorKind::Universal, "", "color:green")},
     "margin:10px 0;color:green;color:blue;color:red;"},
    {"rules_of_one_kind_keep_sheet_order_id_last",
     "<span id=main class='b a' style='color:#111'>t</span>",
     "span",
     {rule(SelectorKind::Id, "main", "color:#333"), rule(SelectorKind::Class, "a", "color:#aaa"),
      rule(SelectorKind::Class, "b", "color:#bbb"), rule(SelectorKind::Id, "other", "color:#444")},
     ";color:#aaa;color:#bbb;color:#333;color:#111"},
    {"class_and_id_are_case_sensitive",
     "<div class=Note id=Top>t</div>",
     "div",
     {rule(SelectorKind::Class, "note", "color:red"), rule(SelectorKind::Id, "top", "color:red"),
      rule(SelectorKind::Class, "Note", "width:1px")},
     ";width:1px;"},
    {"classes_split_at_unicode_white_space",
     "<div class='a\xe3\x80\x80" "b'>t</div>",
     "div",
     {rule(SelectorKind::Class, "b", "width:2px")},
     ";width:2px;"},
    {"heading_defaults", "<h1>t</h1>", "h1", {}, "font-size:32px; margin:16px 0; font-weight:bold;"},
};

// The case name becomes the last part of the test name, so names must be unique in the table and
// use just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Cascade, testing::ValuesIn(cascade_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cascade, NonElementHasEmptyTagAndNoAttributes) {
    Parsed parsed("<p>text</p>", "p");
    // The text node within the paragraph. It has neither a tag nor attributes, which is what the
    // checks below rely on.
    platform::html::Node text = parsed.element.child(0);
    // For a node that is no element the tag counts as empty text, so a tag rule with an empty name
    // matches it, as the universal rule does. The leading semicolon closes the empty defaults.
    EXPECT_EQ(compute_element_style(text, {rule(SelectorKind::Universal, "", "width:1px"),
                                           rule(SelectorKind::Tag, "", "width:2px")}),
              ";width:1px;width:2px;");
    // The direct queries report "no value" here rather than an empty string, unlike the matching
    // above, which works with an empty tag.
    EXPECT_EQ(element_name(text), std::nullopt);
    EXPECT_EQ(element_attr(text, "style"), std::nullopt);
}

TEST(Cascade, HeadingAndTableCellDefaultsParse) {
    Parsed h1("<h1>t</h1>", "h1");
    // The defaults go through the real parser because a misspelt property would be skipped there
    // without an error. The inherited size of 16 is replaced by the heading's own 32px.
    ElementStyle heading = parse_declarations(compute_element_style(h1.element, {}), root_color, 16);
    EXPECT_EQ(heading.font_size, 32);
    EXPECT_TRUE(heading.bold);
    // From "margin:16px 0": the first value goes to top and bottom, the second to left and right.
    EXPECT_EQ(heading.margin.top, StyleLength::px(16));
    EXPECT_EQ(heading.margin.bottom, StyleLength::px(16));
    EXPECT_EQ(heading.margin.left, StyleLength::px(0));

    // The whole table is needed around the cell, because an HTML parser drops a th tag that
    // appears outside a table.
    Parsed th("<table><tr><th>h</th></tr></table>", "th");
    ElementStyle cell = parse_declarations(compute_element_style(th.element, {}), root_color, 16);
    EXPECT_TRUE(cell.bold);
    // The extra parentheses keep the commas between the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(cell.background, (Rgb{27, 29, 34}));
    EXPECT_EQ(cell.border_color, (Rgb{42, 44, 51}));
    const StyleLength one = StyleLength::px(1);
    EXPECT_EQ(cell.border_width, (Sides{one, one, one, one}));
    EXPECT_EQ(cell.flex_grow, 1);
    EXPECT_EQ(cell.min_width, StyleLength::px(0));
    EXPECT_EQ(cell.padding.left, StyleLength::px(8));

    Parsed tr("<table><tr><td>h</td></tr></table>", "tr");
    ElementStyle row = parse_declarations(compute_element_style(tr.element, {}), root_color, 16);
    EXPECT_EQ(row.flex_direction, platform::layout::FlexDirection::Row);
}

// The defaults repeat what OfTheSection passes in (size 16, root_color, line height 1.25), so a
// case spells out just what its markup changes. No space follows the word unless spaced() adds
// one.
InlineRun word(std::string text, float size = 16, Rgb color = root_color) {
    InlineRun run;
    run.text = std::move(text);
    run.font_size = size;
    run.line_height = 1.25f;
    run.color = color;
    return run;
}

// A word that white space followed in the source; the space in the face of the section's own text unless
// another is given.
InlineRun spaced(InlineRun run, TextFace space = TextFace{16, false, false}) {
    // The face is given as size, bold, monospace: a space written inside bold text is {16, true,
    // false}, one inside inline code {16, false, true}. Leaving space_after unset means the next
    // run touches this one.
    run.space_after = space;
    return run;
}

// A break carries no text and does not take the surrounding size or colour: size 0 and black are
// expected even though the section has 16 and root_color. The line height is still the inherited
// one.
InlineRun line_break() {
    InlineRun run;
    run.font_size = 0;
    run.line_height = 1.25f;
    run.line_break = true;
    run.color = Rgb{0, 0, 0};
    return run;
}

struct RunsCase {
    const char* name;
    // Has to contain a section element, since the test looks that tag up and collects the runs
    // inside it.
    const char* html;
    std::vector<StyleRule> rules;
    std::vector<InlineRun> runs;
};

void PrintTo(const RunsCase& c, std::ostream* os) { *os << c.name; }

class InlineRuns : public testing::TestWithParam<RunsCase> {};

TEST_P(InlineRuns, OfTheSection) {
    const RunsCase& c = GetParam();
    Parsed parsed(c.html, "section");
    // Nothing but colour, size and line height is handed down here: both flags are off and no text
    // line is set. Bold, monospace or an underline in a result therefore comes from the case's own
    // markup or rules.
    EXPECT_EQ(collect_inline_runs(parsed.element, c.rules, root_color, 16, false, TextLines{}, false, 1.25f), c.runs);
}

// Works on its own copy of the run, so builder calls can be nested freely. The plain function
// pointer accepts lambdas without captures; one that captures would not convert.
InlineRun with(InlineRun run, void (*change)(InlineRun&)) {
    change(run);
    return run;
}

// White space of any length between words becomes one space_after on the word before it. In the
// first case "Hello" is followed by three blanks and "big" by a line feed, a tab and a blank, and
// both get a single space. That space after "big" is in the plain face because it is written
// outside the bold element. "world" ends the text and has none.
const RunsCase runs_cases[] = {
    {"words_without_spaces",
     "<section>Hello   <b>big</b>\n\t world</section>",
     {},
     {spaced(word("Hello")), spaced(with(word("big"), [](InlineRun& r) { r.bold = true; })), word("world")}},
    {"white_space_only_gives_nothing", "<section> \n <i>  </i> </section>", {}, {}},
    {"br_runs", "<section>a<br><br>b</section>", {}, {word("a"), line_break(), line_break(), word("b")}},
    {"link_is_blue_and_underlined", "<section><a href=x>go</a></section>", {},
     {with(word("go", 16, {59, 130, 246}), [](InlineRun& r) { r.lines.underline = true; })}},
    {"span_underline_from_its_style", "<section><span style='text-decoration:underline'>u</span></section>", {},
     {with(word("u"), [](InlineRun& r) { r.lines.underline = true; })}},
    // An element's lines are those of its last text-decoration declaration in the cascade (the tag's default,
    // then the rules, then the style attribute); its own "none" replaces its tag's underline.
    {"style_attribute_none_removes_the_link_underline", "<section><a style='text-decoration:none'>go</a></section>", {},
     {word("go", 16, {59, 130, 246})}},
    {"class_rule_none_removes_the_link_underline", "<section><a class=nav href=x>Home</a></section>",
     {rule(SelectorKind::Class, "nav", "color:#fff; text-decoration: none")}, {word("Home", 16, {255, 255, 255})}},
    {"tag_rule_none_removes_the_underline_of_u", "<section><u>x</u></section>",
     {rule(SelectorKind::Tag, "u", "text-decoration:none")}, {word("x")}},
    {"style_attribute_after_a_rule_brings_it_back", "<section><a class=nav style='text-decoration:underline'>go</a></section>",
     {rule(SelectorKind::Class, "nav", "text-decoration:none")},
     {with(word("go", 16, {59, 130, 246}), [](InlineRun& r) { r.lines.underline = true; })}},
    {"the_word_underline_in_another_property_draws_nothing", "<section><span class=k>u</span></section>",
     {rule(SelectorKind::Class, "k", "border-image: underline-ish; font-family: underline")}, {word("u")}},
    {"overline_and_line_through", "<section><span style='text-decoration: overline'>o</span><s>s</s>"
     "<span style='text-decoration-line:line-through'>t</span></section>", {},
     {with(word("o"), [](InlineRun& r) { r.lines.overline = true; }),
      with(word("s"), [](InlineRun& r) { r.lines.line_through = true; }),
      with(word("t"), [](InlineRun& r) { r.lines.line_through = true; })}},
    {"several_lines_with_a_style_and_colour", "<section><span style='text-decoration: UNDERLINE overline wavy red'>w</span></section>",
     {}, {with(word("w"), [](InlineRun& r) { r.lines.underline = r.lines.overline = true; })}},
    // A line of an element reaches the text of every element inside it, whatever their own declarations say.
    {"an_inner_none_leaves_the_outer_underline", "<section><u><span style='text-decoration:none'>x</span></u></section>", {},
     {with(word("x"), [](InlineRun& r) { r.lines.underline = true; })}},
    {"an_inner_u_underlines_inside_a_plain_link", "<section><a style='text-decoration:none'>a <u>b</u></a></section>", {},
     {spaced(word("a", 16, {59, 130, 246})),
      with(word("b", 16, {59, 130, 246}), [](InlineRun& r) { r.lines.underline = true; })}},
    {"lines_add_up_inside_one_another", "<section><s><u>x</u></s></section>", {},
     {with(word("x"), [](InlineRun& r) { r.lines.underline = r.lines.line_through = true; })}},
    {"chip_run_with_background_and_monospace",
     "<section><code style='background:#222'>x <b>y</b><br></code></section>",
     {},
     {with(word("x y"),
           [](InlineRun& r) {
               // With a background the code element becomes one run instead of one per word: the
               // text is joined to "x y", and the inner bold and the trailing break leave no
               // trace. Each digit of #222 is doubled, so a channel is 0x22, or 34.
               r.background = Rgb{34, 34, 34};
               r.monospace = true;
           })}},
    {"chip_with_border_colour_and_alpha",
     "<section><kbd style='border:#010203; background: rgba(1,1,1,0.5)'>K</kbd></section>",
     {},
     {with(word("K"),
           [](InlineRun& r) {
               // The rgba value is split in two: the colour goes here and the 0.5 into
               // background_alpha, so both have to be checked.
               r.background = Rgb{1, 1, 1};
               r.background_alpha = 0.5f;
               // The border adds just its colour to the run. InlineRun is not expected to carry a
               // border width here.
               r.border_color = Rgb{1, 2, 3};
               r.monospace = true;
           })}},
    {"empty_chip_gives_no_run", "<section><code style='background:#222'> </code>z</section>", {}, {word("z")}},
    {"hidden_span_still_gives_its_words", "<section><span style='display:none'>still here</span></section>", {},
     {spaced(word("still")), word("here")}},
    {"div_inside_span_contributes_nothing", "<section><span>a<div>inner</div>b</span></section>", {}, {word("a"), word("b")}},
    {"nested_inline_values_inherit",
     "<section><span style='font-size:20px; color:#fff'><tt>m <strong>s</strong></tt></span></section>",
     {},
     {spaced(with(word("m", 20, {255, 255, 255}), [](InlineRun& r) { r.monospace = true; }), TextFace{20, false, true}),
      with(word("s", 20, {255, 255, 255}),
           [](InlineRun& r) {
               // Values pile up from the outside in: size 20 and white from the span, monospace
               // from tt, bold from strong. The space after "m" is written inside tt but before
               // strong, so its face is monospace and not bold.
               r.monospace = true;
               r.bold = true;
           })}},
    {"line_height_of_the_inline_element",
     "<section><span style='line-height:2'>t</span></section>",
     {},
     {with(word("t"), [](InlineRun& r) { r.line_height = 2; })}},
    {"space_only_where_the_source_has_white_space",
     "<section><b>bold words</b>, a <a>link</a> b<i>c</i></section>",
     {},
     {spaced(with(word("bold"), [](InlineRun& r) { r.bold = true; }), TextFace{16, true, false}),
      with(word("words"), [](InlineRun& r) { r.bold = true; }),
      spaced(word(",")), spaced(word("a")),
      spaced(with(word("link", 16, {59, 130, 246}), [](InlineRun& r) { r.lines.underline = true; })), word("b"), word("c")}},
    {"white_space_only_text_parts_two_elements", "<section><b>x</b> <i>y</i></section>", {},
     {spaced(with(word("x"), [](InlineRun& r) { r.bold = true; })), word("y")}},
    // A space stands in the face of the text it is written in: after inline code it is the text's around it.
    {"space_after_inline_code_is_in_the_surrounding_face", "<section><code>--dry-run</code> in <code>a b</code></section>",
     {},
     {spaced(with(word("--dry-run"), [](InlineRun& r) { r.monospace = true; })), spaced(word("in")),
      spaced(with(word("a"), [](InlineRun& r) { r.monospace = true; }), TextFace{16, false, true}),
      with(word("b"), [](InlineRun& r) { r.monospace = true; })}},
    // The spaces between the words of one underlining element are underlined; a space before a word that is
    // not underlined, or between two underlining elements, is not.
    {"underline_runs_across_the_spaces_of_one_element",
     "<section><a>the <b>guide</b></a> next <u>x</u> <u>y</u></section>",
     {},
     {spaced(with(word("the", 16, {59, 130, 246}),
                  [](InlineRun& r) {
                      // "the" and the blank after it both lie inside the link, so the word and its
                      // space are underlined.
                      r.lines.underline = true;
                      r.space_lines.underline = true;
                  })),
      spaced(with(word("guide", 16, {59, 130, 246}),
                  [](InlineRun& r) {
                      // "guide" ends the link, and the blank after it belongs to the section. The
                      // word is underlined, but space_lines stays empty.
                      r.lines.underline = true;
                      r.bold = true;
                  })),
      spaced(word("next")), spaced(with(word("x"), [](InlineRun& r) { r.lines.underline = true; })),
      with(word("y"), [](InlineRun& r) { r.lines.underline = true; })}},
    {"comments_and_images_give_nothing", "<section>a<!-- c --><img src=x>b</section>", {}, {word("a"), word("b")}},
};

INSTANTIATE_TEST_SUITE_P(Cases, InlineRuns, testing::ValuesIn(runs_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InlineRuns, InheritedFlagsAndValuesReachTheWords) {
    Parsed parsed("<section>a</section>", "section");
    // Every inherited argument differs from the ones OfTheSection uses, so a value that was
    // dropped or replaced by a fixed default shows up in the comparison.
    auto runs = collect_inline_runs(parsed.element, {}, Rgb{1, 2, 3}, 12, true, TextLines{true, false, false}, true, 1.5f);
    ASSERT_EQ(runs.size(), 1u);
    InlineRun expected = word("a", 12, {1, 2, 3});
    expected.bold = expected.monospace = true;
    expected.lines.underline = true;
    expected.line_height = 1.5f;
    EXPECT_EQ(runs[0], expected);
}

TEST(InlineRuns, DeeplyNestedInlineElementsDoNotExhaustTheStack) {
    std::string html = "<section>";
    // The spans are never closed; an HTML parser closes open elements at the end of the input, so
    // the tree is still 5000 levels deep.
    for (int i = 0; i < 5000; ++i) html += "<span>";
    html += "deep";
    Parsed parsed(html, "section");
    // Past the nesting bound the deep words are left out; the call itself returns.
    EXPECT_TRUE(collect_inline_runs(parsed.element, {}, root_color, 16, false, TextLines{}, false, 1.25f).empty());
    // The same tree still yields its word here, which shows that the parser kept it and that the
    // empty list above comes from the bound in collect_inline_runs.
    EXPECT_EQ(collapsed_text_content(parsed.element), "deep");
}

TEST(CollapsedText, JoinsWordsOfEveryDescendant) {
    struct Case {
        const char* html;
        const char* text;
    };
    // Words are joined by exactly one space, with none at either end. Comments add nothing, and
    // block elements are entered too, unlike in the inline runs, where the content of a div is
    // left out. White space beyond ASCII separates and trims words just as blanks do.
    const Case cases[] = {
        {"<section>  a <b>b</b>c<!-- x --> <div>d  e</div> </section>", "a b c d e"},
        {"<section>x<span>y</span>z</section>", "x y z"},  // element boundaries separate words
        {"<section> <i> </i> </section>", ""},
        {"<section>\xe3\x80\x80w\xc2\xa0v\xe2\x80\xa8</section>", "w v"},
    };
    for (const Case& c : cases) {
        Parsed parsed(c.html, "section");
        EXPECT_EQ(collapsed_text_content(parsed.element), c.text) << c.html;
    }
}

TEST(InlineTags, ExactlyTheListedNames) {
    for (const char* tag : {"a", "b", "i", "s", "u", "em", "tt", "br", "sub", "sup", "big", "bdi", "bdo", "kbd", "var",
                            "span", "code", "abbr", "mark", "time", "cite", "font", "samp", "small", "label",
                            "strong"})
        EXPECT_TRUE(is_inline_tag(tag)) << tag;
    // The match is exact and case-sensitive, so "SPAN" fails. Elements such as q, del and ins are
    // also refused, although HTML treats them as inline text.
    for (const char* tag : {"", "div", "p", "img", "q", "del", "ins", "SPAN", "strike", "table"})
        EXPECT_FALSE(is_inline_tag(tag)) << tag;
}

}  // namespace
}  // namespace quilldash
