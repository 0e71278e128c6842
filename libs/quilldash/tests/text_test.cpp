#include "quilldash/text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "quilldash/builder.hpp"
#include "quilldash/render.hpp"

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
    TextMeasure space = text(" ");
    EXPECT_NEAR(hello_space.width, hello_size.width + measure_text(&space, fonts).width, 0.01f)
        << "unrounded widths: the word and its space add up";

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
        EXPECT_NEAR(measured.width, word_width + space_width, 0.01f);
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

namespace quilldash {
namespace {

// Glyphs advance by their unrounded widths, as in a browser: 18 monospace characters at 16 px are 18 × 0.6 em
// (about 173.4 px in the common monospace faces), not 18 whole pixels of 10 (180 px).
TEST(MeasureText, GlyphAdvancesAreNotRoundedToWholePixels) {
    TextSystem fonts;
    TextMeasure command = text("git commit --amend", 16, 1.25f, true);
    const float width = measure_text(&command, fonts).width;
    EXPECT_NEAR(width, 18 * 0.6f * 16, 0.8f);
    EXPECT_LT(width, 178.0f);
}

// A word's own space may hang past the end of the line the word ends: the layout is told how wide it is, in
// the face it stands in.
TEST(MeasureLeaf, TheSpaceAWordEndsInHangs) {
    TextSystem fonts;
    const auto width_of = [&](const char* t, TextFace face) {
        TextMeasure m = text(t, face.font_size, 1.25f, face.monospace);
        m.bold = face.bold;
        return measure_text(&m, fonts).width;
    };
    struct Case {
        const char* name;
        TextMeasure measure;
        float hanging;
    };
    TextMeasure after_code = text("--dry-run ", 16, 1.25f, true);
    after_code.space_face = TextFace{16, false, false};
    const Case cases[] = {
        {"a word and its space", text("Hello "), width_of(" ", TextFace{})},
        {"a word ending the text", text("Hello"), 0},
        {"a space in the text around inline code", after_code, width_of(" ", TextFace{})},
        {"a large word", text("Big ", 32), width_of(" ", TextFace{32, false, false})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::layout::MeasureOutput out = measure_leaf(&c.measure, fonts);
        EXPECT_EQ(out.size, measure_text(&c.measure, fonts));
        EXPECT_NEAR(out.hanging_width, c.hanging, 0.01f);
    }
    EXPECT_EQ(measure_leaf(nullptr, fonts).hanging_width, 0);
}

// A paragraph laid out at widths just around a line's end breaks where a browser breaks it: a line holds
// every word whose text (its last word's space left out) fits, each width taken from the real fonts with
// unrounded glyph positions.
TEST(LineBreaks, FallWhereABrowserBreaks) {
    namespace layout = platform::layout;
    struct Case {
        const char* name;
        const char* html;
        std::vector<std::string> words;
        TextFace face;
        std::size_t first_line;  // the words the first line holds at the width that just fits them
    };
    const Case cases[] = {
        {"sans-serif words", "<p>The quick brown fox jumps over the lazy dog</p>",
         {"The", "quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog"}, TextFace{}, 4},
        {"a monospace command", "<p><code>git commit --amend --no-edit now</code></p>",
         {"git", "commit", "--amend", "--no-edit", "now"}, TextFace{16, false, true}, 3},
        {"bold heading words", "<h2>Release notes for the autumn update</h2>",
         {"Release", "notes", "for", "the", "autumn", "update"}, TextFace{26, true, false}, 3},
        {"many short words", "<p>a b c d e f g h i j k l m n o p</p>",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p"}, TextFace{}, 9},
    };
    TextSystem fonts;
    const auto width_of = [&](const std::string& t, const TextFace& face) {
        TextMeasure m{t, face.font_size, 1.25f, face.bold, face.monospace, std::nullopt};
        return measure_text(&m, fonts).width;
    };
    for (const Case& c : cases) {
        // The width of the first `n` words with the spaces between them, and with none after the last.
        const float space = width_of(" ", c.face);
        const auto line_width = [&](std::size_t n) {
            float w = 0;
            for (std::size_t i = 0; i < n; ++i) w += width_of(c.words[i], c.face) + (i + 1 < n ? space : 0.0f);
            return w;
        };
        const float fits = line_width(c.first_line);
        for (const float room : {fits + 0.25f, fits - 0.25f, fits + space - 0.25f}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(room) + " px");
            // What a browser puts on each line: greedily, as many words as fit with their spaces between.
            std::vector<std::size_t> expected;
            std::size_t begin = 0;
            while (begin < c.words.size()) {
                std::size_t end = begin + 1;
                float used = width_of(c.words[begin], c.face);
                while (end < c.words.size() && used + space + width_of(c.words[end], c.face) <= room) {
                    used += space + width_of(c.words[end], c.face);
                    ++end;
                }
                expected.push_back(end - begin);
                begin = end;
            }
            EXPECT_EQ(expected.front(), room > fits ? c.first_line : c.first_line - 1);

            platform::html::Document doc = platform::html::Document::parse(c.html);
            const std::optional<platform::html::Node> body = find_body(doc.document_node());
            ASSERT_TRUE(body);
            layout::LayoutTree tree;
            std::deque<TextMeasure> measures;
            RenderBox root = build_layout_tree(*body, LayoutTarget{tree, measures}, {}, Rgb{230, 230, 230}, 16, false);
            layout::Style root_style = tree.style(root.node);
            root_style.width = layout::Dimension::px(room);
            tree.set_style(root.node, root_style);
            tree.set_measure_function([&](const layout::MeasureInput&, void* context) {
                return measure_leaf(static_cast<const TextMeasure*>(context), fonts);
            });
            tree.compute_layout(root.node, layout::AvailableSpace::definite(room), layout::AvailableSpace::max_content());
            // The word leaves of the one paragraph, counted per line by where each starts.
            const RenderBox& paragraph = root.children.at(0);
            std::vector<std::size_t> laid;
            float line_y = -1;
            for (const RenderBox& word : paragraph.children) {
                const float y = tree.layout(word.node).y;
                if (laid.empty() || y != line_y) laid.push_back(0);
                ++laid.back();
                line_y = y;
            }
            EXPECT_EQ(laid, expected);
        }
    }
}

}  // namespace
}  // namespace quilldash
