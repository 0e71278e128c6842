/*
 * Checks the builder by parsing small pieces of HTML, building their boxes and laying them out
 * with a fixed text measure in place of real fonts. Most of the work goes through build_body,
 * which returns the layout tree, the text measures, the box tree and a text dump together. The
 * table-driven cases compare whole dumps; the later tests walk the boxes for what a dump does not
 * show, such as colours, faces and underlines. Box positions in the tree mirror the markup, so the
 * tests reach elements by child index.
 */
#include "quilldash/builder.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "quilldash/render.hpp"

namespace quilldash {
namespace {

namespace layout = platform::layout;

// Text measured as 8 px per byte and one line of font size × line-height factor, so dumps show the builder's
// work independent of the installed fonts.
layout::MeasureOutput fixed_measure(const layout::MeasureInput&, void* context) {
    // A node without a context keeps the default output.
    layout::MeasureOutput out;
    if (const auto* m = static_cast<const TextMeasure*>(context)) {
        // At the default 16 px and a line-height factor of 1.25 a line is 20 px high, so 'world'
        // measures 40 × 20. The trailing space is counted in the width: 'aaaa ' is 40 px. The
        // width ignores the font size, so larger text grows in height alone.
        out.size = {8.0f * static_cast<float>(m->text.size()), m->font_size * line_height_factor(m->line_height)};
    }
    return out;
}

// Names the nodes for the dump. A box with neither text, image nor polyline gets no label and is
// dumped as "box", as an img without a picture is in the cases below.
void label(layout::LayoutTree& tree, const RenderBox& box) {
    if (box.text) tree.set_label(box.node, "'" + box.text->text + "'");
    else if (box.image) tree.set_label(box.node, "image");
    else if (box.polyline) tree.set_label(box.node, "polyline");
    for (const RenderBox& child : box.children) label(tree, child);
}

// Keeps together what must live as long as the result: fixed_measure reads TextMeasure objects
// through the layout's contexts, and a deque does not move its elements as it grows at the end.
// The tests look at the tree through the node ids held in the boxes.
struct Built {
    layout::LayoutTree tree;
    std::deque<TextMeasure> measures;
    RenderBox root;
    std::string dump;
};

// The body of `html` built, laid out `width` px wide and dumped.
std::unique_ptr<Built> build_body(const std::string& html, float width, bool allow_network = false) {
    // Built on the heap and filled in place, so the tree and the measures keep their addresses
    // when the pointer is returned. The parsed document is a local and ends with this call, so the
    // result must not lean on it.
    auto built = std::make_unique<Built>();
    platform::html::Document doc = platform::html::Document::parse(html);
    auto body = find_body(doc.document_node());
    // Thrown because gtest's ASSERT macros need a function returning void; gtest reports the
    // exception as a failure of the running test.
    if (!body) throw std::runtime_error("no body");
    // Light grey text at 16 px are the defaults that RootDefaultsReachChildrenThatSetNothing
    // expects back.
    built->root = build_layout_tree(*body, LayoutTarget{built->tree, built->measures}, {}, Rgb{230, 230, 230}, 16,
                                    allow_network);
    // The root takes the page width, as the renderer sets it.
    layout::Style root_style = built->tree.style(built->root.node);
    // Only the width is changed on a copy of the style, so what the builder set on the root stays.
    root_style.width = layout::Dimension::px(width);
    built->tree.set_style(built->root.node, root_style);
    built->tree.set_measure_function(fixed_measure);
    // The height is left open, so the root grows to fit its content and the dumps show the natural
    // height.
    built->tree.compute_layout(built->root.node, layout::AvailableSpace::definite(width),
                               layout::AvailableSpace::max_content());
    // Labels must be set before the dump is taken, since the dump prints them.
    label(built->tree, built->root);
    built->dump = built->tree.dump(built->root.node);
    return built;
}

// One row of the table: the markup, the page width and the full dump expected.
struct DumpCase {
    const char* name;
    const char* html;
    float width;
    const char* dump;
};

// Found by gtest through the argument's namespace, so a failing case is shown by its name and not
// as raw bytes.
void PrintTo(const DumpCase& c, std::ostream* os) { *os << c.name; }

class BuilderDump : public testing::TestWithParam<DumpCase> {};

TEST_P(BuilderDump, LaysOutAsExpected) {
    const DumpCase& c = GetParam();
    // The expected dumps are raw strings that open with a line break for legibility, so one is put
    // in front of the real dump as well.
    EXPECT_EQ("\n" + build_body(c.html, c.width)->dump, c.dump) << c.html;
}

// Each dump line is a label, then x and y relative to the parent box, then width × height;
// indentation shows nesting. In words_wrap, 'aaaa ' and 'bbbb ' take 80 px and 'cccc' needs 32
// more, over the 100 available, so it drops to y 20. In the hidden child case the empty box still
// has a gap on either side: 20 + 10 + 0 + 10 + 20 = 60. Beside the 40 px picture 260 px are left,
// which hold six words of 40.
const DumpCase dump_cases[] = {
    {"direct_text_of_a_block_is_dropped", "<div>Hello<p>world</p></div>", 200, R"(
box 0 0 200x40
  box 0 0 200x40
    box 0 10 200x20
      'world' 0 0 40x20
)"},
    {"punctuation_after_an_element_keeps_to_its_word", "<p><b>bold words</b>, a</p>", 200, R"(
box 0 0 200x40
  box 0 10 200x20
    'bold ' 0 0 40x20
    'words' 40 0 40x20
    ', ' 80 0 16x20
    'a' 96 0 8x20
)"},
    {"inline_words_spaced_as_in_the_source", "<p>one <b>two</b></p>", 200, R"(
box 0 0 200x40
  box 0 10 200x20
    'one ' 0 0 32x20
    'two' 32 0 24x20
)"},
    {"img_switches_a_paragraph_to_block_mode", "<p>words <img width=10 height=12></p>", 200, R"(
box 0 0 200x32
  box 0 10 200x12
    box 0 0 10x12
)"},
    {"display_flex_with_spaces_is_a_row", "<div style='display : flex'><span>a</span><span>b</span></div>", 200, R"(
box 0 0 200x20
  box 0 0 200x20
    box 0 0 8x20
      'a' 0 0 8x20
    box 8 0 8x20
      'b' 0 0 8x20
)"},
    {"inline_flex_stays_inline", "<div style='display: inline-flex'><span>a</span><span>b</span></div>", 200, R"(
box 0 0 200x20
  box 0 0 200x20
    'a' 0 0 8x20
    'b' 8 0 8x20
)"},
    {"comment_and_white_space_give_an_empty_leaf", "<div style='height:5px'><!-- c -->   </div>", 200, R"(
box 0 0 200x5
  box 0 0 200x5
)"},
    {"hidden_child_keeps_its_place_in_the_gap",
     "<div style='gap:10px'><div>a</div><div style='display:none'><img src='x'>b</div><div>c</div></div>", 200, R"(
box 0 0 200x60
  box 0 0 200x60
    box 0 0 200x20
      'a' 0 0 8x20
    box 0 30 200x0
    box 0 40 200x20
      'c' 0 0 8x20
)"},
    {"script_only_div_is_empty", "<div><script>var x = 1;</script></div>", 200, R"(
box 0 0 200x0
  box 0 0 200x0
)"},
    {"ordered_list_markers", "<ol><li>x</li><li>y</li></ol>", 200, R"(
box 0 0 200x72
  box 0 10 200x52
    box 0 3 200x20
      '1. ' 0 0 24x20
      'x' 24 0 8x20
    box 0 29 200x20
      '2. ' 0 0 24x20
      'y' 24 0 8x20
)"},
    {"li_with_a_block_child_gets_no_marker", "<ul><li><div>x</div></li></ul>", 200, R"(
box 0 0 200x46
  box 0 10 200x26
    box 0 3 200x20
      box 0 0 200x20
        'x' 0 0 8x20
)"},
    {"table_rows_share_their_cells", "<table><tr><td>a</td><td>bb</td></tr></table>", 200, R"(
box 0 0 200x38
  box 0 0 200x38
    box 0 0 200x38
      box 0 0 200x38
        box 0 0 100x38
          'a' 9 9 8x20
        box 100 0 100x38
          'bb' 9 9 16x20
)"},
    {"pre_trims_line_feeds_only", "<pre>\n  code\n\n</pre>", 200, R"(
box 0 0 200x40
  '  code' 0 10 200x20
)"},
    {"br_starts_a_new_line", "<p>a<br>b</p>", 200, R"(
box 0 0 200x60
  box 0 10 200x40
    'a' 0 0 8x20
    box 0 20 200x0
    'b' 0 20 8x20
)"},
    {"words_wrap", "<p>aaaa bbbb cccc</p>", 100, R"(
box 0 0 100x60
  box 0 10 100x40
    'aaaa ' 0 0 40x20
    'bbbb ' 40 0 40x20
    'cccc' 0 20 32x20
)"},
    {"nowrap_keeps_one_line", "<p style='white-space: nowrap'>aaaa bbbb cccc</p>", 100, R"(
box 0 0 100x40
  box 0 10 100x20
    'aaaa ' 0 0 40x20
    'bbbb ' 40 0 40x20
    'cccc' 80 0 32x20
)"},
    {"chip_padding_margin_and_border", "<p><code style='border:#fff'>x</code>y</p>", 200, R"(
box 0 0 200x48
  box 0 10 200x28
    'x' 0 0 26x28
    'y' 30 0 8x28
)"},
    // A picture beside text in a flex row keeps the size it was given; the text wraps in what is left.
    // A picture beside text in a flex row keeps the size it was given; the text wraps in what is left.
    {"picture_keeps_its_size_beside_a_long_paragraph",
     "<div style='display:flex; width:300px; align-items:flex-start'><img width=40 height=40>"
     "<p>aaaa bbbb cccc dddd eeee ffff gggg hhhh</p></div>",
     300, R"(
box 0 0 300x60
  box 0 0 300x60
    box 0 0 40x40
    box 40 10 260x40
      'aaaa ' 0 0 40x20
      'bbbb ' 40 0 40x20
      'cccc ' 80 0 40x20
      'dddd ' 120 0 40x20
      'eeee ' 160 0 40x20
      'ffff ' 200 0 40x20
      'gggg ' 0 20 40x20
      'hhhh' 40 20 32x20
)"},
    {"sized_svg_keeps_its_size_beside_a_long_paragraph",
     "<div style='display:flex; width:300px; align-items:flex-start'><svg width=40 height=30></svg>"
     "<p>aaaa bbbb cccc dddd eeee ffff gggg hhhh</p></div>",
     300, R"(
box 0 0 300x60
  box 0 0 300x60
    image 0 0 40x30
    box 40 10 260x40
      'aaaa ' 0 0 40x20
      'bbbb ' 40 0 40x20
      'cccc ' 80 0 40x20
      'dddd ' 120 0 40x20
      'eeee ' 160 0 40x20
      'ffff ' 200 0 40x20
      'gggg ' 0 20 40x20
      'hhhh' 40 20 32x20
)"},
    {"inline_svg_polyline_and_image", "<div><svg a<b=1><path d='M1 1L2 2'/></svg><svg viewBox='0 0 4 2'></svg></div>",
     200, R"(
box 0 0 200x2
  box 0 0 200x2
    polyline 0 0 200x0
    image 0 0 4x2
)"},
};

// The case name becomes part of the test's name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BuilderDump, testing::ValuesIn(dump_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Six `flex:1` cards in one row, one holding a ten-digit figure: the card grows to hold its figure and the
// others share what is left, at every page width; no card runs into the next and no text leaves its card.
TEST(Builder, FlexCardsNeverCutTheirFiguresOrOverlap) {
    // The second figure has 14 characters, which fixed_measure makes 112 px wide; with 16 px of
    // padding on both sides its card needs 144.
    const char* figures[] = {"$12,480", "$9,876,543,210", "1,204", "96", "1,877", "-"};
    std::string html = "<div style=\"display:flex; flex-direction:row; gap:12px; padding:20px\">";
    for (const char* figure : figures) {
        html += "<div style=\"flex:1; flex-direction:column; padding:16px; gap:6px\"><span>MRR</span>"
                "<span style=\"font-size:30px\">" + std::string(figure) + "</span></div>";
    }
    html += "</div>";
    // Less the row's padding and five gaps, an equal share is about 83 px at 600, 133 at 900 and
    // 217 at 1400. The long figure's card must therefore outgrow its share at the first two widths
    // and fits within it at the third.
    for (float width : {600.0f, 900.0f, 1400.0f}) {
        SCOPED_TRACE(width);
        std::unique_ptr<Built> built = build_body(html, width);
        // Steps down through boxes with a single child until it reaches the one that holds the
        // cards.
        const RenderBox* row = &built->root;
        while (row->children.size() == 1) row = &row->children.front();
        // Stops the test here if the walk ended elsewhere, since the loops below would then check
        // the wrong boxes.
        ASSERT_EQ(row->children.size(), 6u) << built->dump;
        float previous_end = 0;
        for (const RenderBox& card : row->children) {
            const layout::Layout& box = built->tree.layout(card.node);
            // Positions are relative to the row. Half a pixel is allowed for rounding, here and in
            // the check below.
            EXPECT_GE(box.x + 0.5f, previous_end) << built->dump;
            previous_end = box.x + box.width;
            for (const RenderBox& line : card.children) {
                const layout::Layout& inner = built->tree.layout(line.node);
                // Relative to the card, so the text must end before the right padding of 16 px
                // begins.
                EXPECT_LE(inner.x + inner.width, box.width - 16.0f + 0.5f) << built->dump;
            }
        }
    }
}

// The network is allowed in this build, so the flag cannot be what keeps the image out; the box
// having no children is.
TEST(Builder, HiddenElementIsAnEmptyBoxAndItsImageIsNeverFetched) {
    auto built = build_body("<div style='display:none; background:#fff; opacity:0.5'><img src='http://127.0.0.1:1/x.png'></div>",
                            200, true);
    ASSERT_EQ(built->root.children.size(), 1u);
    const RenderBox& hidden = built->root.children[0];
    EXPECT_TRUE(hidden.children.empty());
    EXPECT_FALSE(hidden.background);
    EXPECT_FALSE(hidden.opacity);
    // Not even the display setting reaches the layout: the node has the default style and, having
    // no content, no height. It therefore still counts as a child when the parent spaces its
    // children.
    EXPECT_EQ(built->tree.style(hidden.node), layout::Style{});
}

TEST(Builder, RootDefaultsReachChildrenThatSetNothing) {
    // The paragraph's word inherits from the root through two elements that set nothing, while the
    // bold word inherits from the span just above it.
    auto built = build_body("<div><p>t</p><span style='color:#010203; font-size:20px'><b>u</b></span></div>", 400);
    const RenderBox& div = built->root.children[0];
    const RenderBox& word = div.children[0].children[0];
    ASSERT_TRUE(word.text);
    // The values build_body hands to the builder.
    EXPECT_EQ(word.text->color, (Rgb{230, 230, 230}));
    EXPECT_EQ(word.text->font_size, 16);
    const RenderBox& bold = div.children[1].children[0];
    ASSERT_TRUE(bold.text);
    EXPECT_EQ(bold.text->color, (Rgb{1, 2, 3}));
    EXPECT_EQ(bold.text->font_size, 20);
    // Boldness comes from the b tag itself, colour and size from the span around it.
    EXPECT_TRUE(bold.text->bold);
}

TEST(Builder, ChipAndWordBoxesCarryTheirRuns) {
    auto built = build_body("<p><a href=x>l</a><code style='background: rgba(1,2,3,0.5)'>c</code></p>", 400);
    const RenderBox& p = built->root.children[0];
    // One box for the link's word and one for the code, with no extra box around either.
    ASSERT_EQ(p.children.size(), 2u);
    EXPECT_TRUE(p.children[0].lines.underline);
    // The same factor line_height_factor falls back to when no line height is given.
    EXPECT_EQ(p.children[0].line_height, 1.25f);
    // The markup sets no colour, so this is the builder's own colour for links.
    EXPECT_EQ(p.children[0].text->color, (Rgb{59, 130, 246}));
    EXPECT_TRUE(p.children[1].monospace);
    // The colour and its alpha are kept apart: rgba(1,2,3,0.5) gives the plain colour here and 0.5
    // in background_alpha.
    EXPECT_EQ(p.children[1].background, (Rgb{1, 2, 3}));
    EXPECT_EQ(p.children[1].background_alpha, 0.5f);
    EXPECT_EQ(p.children[1].text->text, "c");
}

// An element whose words are its own (a flex item, a block child) starts them from its own tag's face and
// underline, as it would as an inline child of a paragraph.
TEST(Builder, OwnWordsTakeTheirTagsFaceAndUnderline) {
    struct Case {
        const char* item;
        bool monospace, underline;
    };
    // Each text has two words, so the loop below can expect two leaves and check the space between
    // them. The last two items are the counterexamples, with neither face nor underline.
    const Case cases[] = {
        {"<code class=hash>ab12 cd34</code>", true, false}, {"<kbd>Ctrl K</kbd>", true, false},
        {"<tt>t t</tt>", true, false},  {"<samp>s s</samp>", true, false},
        {"<var>v v</var>", true, false}, {"<a href=x>the guide</a>", false, true},
        {"<u>long phrase</u>", false, true}, {"<span style='text-decoration: underline'>s s</span>", false, true},
        {"<span>plain words</span>", false, false}, {"<b>bold words</b>", false, false},
    };
    for (const Case& c : cases) {
        // The first container makes the item a flex item in a row, the second a child of a column.
        for (const char* container : {"<div style='display:flex'>", "<div style='flex-direction:column'>"}) {
            SCOPED_TRACE(std::string(container) + c.item);
            auto built = build_body(std::string(container) + c.item + "</div>", 400);
            const RenderBox& item = built->root.children.at(0).children.at(0);
            ASSERT_EQ(item.children.size(), 2u);
            for (const RenderBox& word : item.children) {
                EXPECT_EQ(word.monospace, c.monospace) << word.text->text;
                EXPECT_EQ(word.lines.underline, c.underline) << word.text->text;
            }
            // The face is held twice, on the box and on the measure; if the two differed, a word
            // would be measured in one face and marked with another.
            const TextMeasure& first = built->measures.at(0);
            EXPECT_EQ(first.monospace, c.monospace);
            // The space between the words belongs to the first leaf, so the underline runs on
            // unbroken only if that leaf's space carries it too.
            EXPECT_TRUE(item.children[0].space_lines.underline == c.underline) << "one line under both words";
        }
    }
}

// An element's lines reach the words of every block inside it, a block's own "none" notwithstanding; a link
// whose own declaration is "none" (a nav bar's) draws none, and the space between two words of a struck-out
// element is struck out too.
TEST(Builder, LinesReachTheWordsOfBlocksInside) {
    // Three blocks side by side under the body, read below as children 0, 1 and 2.
    auto built = build_body(
        "<div style='text-decoration:underline'><p>a b</p><p style='text-decoration:none'>c</p></div>"
        "<nav style='display:flex'><a href=x style='text-decoration:none'>Home</a><a href=y>Docs</a></nav>"
        "<p><s>old price</s> new</p>",
        400);
    const RenderBox& outer = built->root.children.at(0);
    // Includes the word of the second paragraph, whose own "none" does not take away the line
    // drawn by the div around it.
    for (const RenderBox& paragraph : outer.children)
        for (const RenderBox& word : paragraph.children) EXPECT_TRUE(word.lines.underline) << word.text->text;
    const RenderBox& nav = built->root.children.at(1);
    ASSERT_EQ(nav.children.size(), 2u);
    // Here the "none" is on the link itself, so it replaces the underline a link would otherwise
    // have; any() also rules out the other kinds of line.
    EXPECT_FALSE(nav.children[0].children.at(0).lines.any()) << "Home";
    EXPECT_TRUE(nav.children[1].children.at(0).lines.underline) << "Docs";
    const RenderBox& prices = built->root.children.at(2);
    // The leaves are "old ", "price " and "new".
    ASSERT_EQ(prices.children.size(), 3u);
    // The third flag is the one the s element sets.
    EXPECT_EQ(prices.children[0].lines, (TextLines{false, false, true}));
    EXPECT_EQ(prices.children[0].space_lines, (TextLines{false, false, true})) << "the space inside <s>";
    // The word "price" is struck out but the space after it lies outside the element, so one leaf
    // can have different lines for its word and its space.
    EXPECT_EQ(prices.children[1].space_lines, TextLines{}) << "the space after </s>";
    EXPECT_FALSE(prices.children[2].lines.any());
}

// The space after inline code stands in the text around it: the code's leaf measures it in that face.
TEST(Builder, SpaceAfterInlineCodeIsMeasuredInTheSurroundingFace) {
    auto built = build_body("<p>run <code>--dry-run</code> in <b>bold</b> <code>a b</code></p>", 400);
    struct Expected {
        const char* text;
        std::optional<TextFace> space_face;
    };
    // A space face is set only where the space lies outside the element that styles the word. The
    // spaces after </code> and </b> take the paragraph's plain 16 px face, given as size, bold,
    // monospace. The space in "a b" is inside the code and needs none, and "b" has no space after
    // it.
    const Expected expected[] = {
        {"run ", std::nullopt},
        {"--dry-run ", TextFace{16, false, false}},
        {"in ", std::nullopt},
        {"bold ", TextFace{16, false, false}},
        {"a ", std::nullopt},
        {"b", std::nullopt},
    };
    // Must hold before the loop, which indexes both lists with one counter.
    ASSERT_EQ(built->measures.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(built->measures[i].text, expected[i].text);
        EXPECT_EQ(built->measures[i].space_face, expected[i].space_face) << expected[i].text;
    }
}

TEST(Builder, DeepNestingStopsDescending) {
    // The divs are left open; the HTML parser closes them at the end of the input. Their number
    // must stay above max_block_depth, or the limit would not be reached.
    std::string html = "<body>";
    for (int i = 0; i < 3000; ++i) html += "<div>";
    html += "deep";
    auto built = build_body(html, 100);
    // Counts the boxes below the root, the root itself not included.
    int depth = 0;
    const RenderBox* box = &built->root;
    // Each div holds one child at most, so following the first child walks the whole chain.
    while (!box->children.empty()) {
        box = &box->children[0];
        ++depth;
    }
    EXPECT_EQ(depth, max_block_depth);
    // The box at the limit is an empty one: the word lies deeper and is not pulled up into it.
    EXPECT_FALSE(box->text);
}

TEST(ElementText, RawTextInDocumentOrder) {
    // The text opens with a space on purpose to be checked: white space is kept as written, the
    // text of <b> is joined in place and the comment adds nothing. A line break right after <pre>
    // would be dropped by the HTML parser, but this one comes later and stays.
    platform::html::Document doc = platform::html::Document::parse("<body><pre> a<b>b </b><!--c-->\n d</pre></body>");
    auto body = find_body(doc.document_node());
    EXPECT_EQ(element_text(*body), " ab \n d");
}

}  // namespace
}  // namespace quilldash
