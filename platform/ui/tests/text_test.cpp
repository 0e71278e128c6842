// Styled text: layout through Pango, the two hit-test queries, wrapping, ellipsis, inheritance and the
// shaping cache.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <pango/pango.h>

#include "harness.hpp"
#include "platform/ui/label_style.hpp"
#include "platform/ui/painted_text.hpp"
#include "text_system.hpp"

namespace platform::ui {
namespace {

using testing::Harness;

// Gives the byte offsets where a caret may stand: the first byte of each UTF-8 character, and the
// text's end. A continuation byte has the form 10xxxxxx, so masking with 0xC0 leaves 0x80 and the
// byte is passed over. "a한" is four bytes long and gives 0, 1 and 4; an empty string gives just 0.
std::vector<std::size_t> code_point_boundaries(const std::string& s) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        // The end is tested before the byte is looked at, so the offset one past the last
        // character is listed whatever the text ends with.
        if (i == s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            out.push_back(i);
        }
    }
    return out;
}

// Each offset is turned into a caret and a point just beside that caret back into an offset, which
// must be the one it began with. The samples read left to right and must fit on one line, since a
// wrap would send x back to the left edge and break the strict advance.
TEST(StyledTextLayout, IndexAndPositionRoundTripOnKoreanEmojiAndMixedText) {
    const char* samples[] = {"안녕하세요 세계", "😀🎉✨", "abc 한글 😀 def", "mixed 日本語 и русский"};
    for (const char* sample : samples) {
        // Runs count bytes, not characters: 0 to 3 covers the one syllable "안" in the first sample
        // and the three letters "abc" in the third. The carets must keep advancing across the
        // place where bold ends.
        StyledText styled(
            sample, {TextRun{0, 3, rgb(0xff0000), FontWeight::Bold, std::nullopt, std::nullopt, false, std::nullopt}});
        Harness h([&](Window&) {
            return div().p(px(10)).child(div().id("text").w(px(380)).child(styled_text(styled)));
        });
        // The layout is asked for after the harness is built, because it has no positions to give
        // until a frame has laid the text out.
        TextLayout layout = styled.layout();
        ASSERT_TRUE(layout.is_laid_out()) << sample;
        // Starts left of any caret in the box, so the first offset passes the strict comparison
        // too.
        float previous_x = -1;
        for (std::size_t offset : code_point_boundaries(sample)) {
            auto caret = layout.position_for_index(offset);
            ASSERT_TRUE(caret.has_value()) << sample << " @" << offset;
            EXPECT_GT(caret->origin.x, previous_x)
                << sample << " @" << offset << ": carets advance left to right";
            previous_x = caret->origin.x;
            // A quarter pixel right of the caret falls in the leading part of the character that
            // starts there, so the nearest index is that character's own offset; half a line down
            // keeps the probe within the line. At the text's end the probe lies past the last
            // glyph and must still give the end.
            Point probe{caret->origin.x + 0.25f, caret->origin.y + caret->line_height / 2};
            EXPECT_EQ(layout.index_for_position(probe), offset) << sample << " @" << offset;
        }
        // The text's size is a valid offset, the caret after the last character; one more is
        // outside the text and has no position.
        EXPECT_FALSE(layout.position_for_index(std::string(sample).size() + 1).has_value());
    }
}

// Control characters (a NUL, other C0 controls, DEL) are drawn as one visible symbol each; the text after
// them is drawn, and every offset of the text as given has its own caret.
TEST(StyledTextLayout, ControlCharactersAreDrawnAndTheTextAfterThemToo) {
    // The samples holding a NUL are built with an explicit length, as a string made from the bare
    // literal would stop at the NUL: "ab\0cd" has five bytes, not two.
    const std::string samples[] = {std::string("ab\0cd", 5), std::string("x\0y", 3), "a\x01\x1b[b", "del\x7f!",
                                   "lone\rcr", "tab\tstays"};
    for (const std::string& sample : samples) {
        // PrintToString writes unprintable bytes as escapes, so a failure names its sample
        // legibly.
        SCOPED_TRACE(::testing::PrintToString(sample));
        StyledText styled(sample, {TextRun{0, sample.size(), rgb(0xff0000), std::nullopt, std::nullopt, std::nullopt,
                                           false, std::nullopt}});
        Harness h([&](Window&) { return div().p(px(10)).child(div().w(px(380)).child(styled_text(styled))); });
        TextLayout layout = styled.layout();
        ASSERT_TRUE(layout.is_laid_out());
        float previous_x = -1;
        // These samples are pure ASCII, so every byte offset is a character boundary and the loop
        // can step by one. The lone CR must not start a new line, or x would fall back at the
        // offset after it.
        for (std::size_t offset = 0; offset <= sample.size(); ++offset) {
            auto caret = layout.position_for_index(offset);
            ASSERT_TRUE(caret.has_value()) << "@" << offset;
            EXPECT_GT(caret->origin.x, previous_x) << "@" << offset << ": carets advance left to right";
            previous_x = caret->origin.x;
            Point probe{caret->origin.x + 0.25f, caret->origin.y + caret->line_height / 2};
            EXPECT_EQ(layout.index_for_position(probe), offset) << "@" << offset;
        }
    }
}

TEST(StyledTextLayout, PointsOutsideTheGlyphsGiveTheNearestIndex) {
    StyledText styled("first line of text that wraps onto a second line");
    Harness h([&](Window&) { return div().child(div().w(px(150)).child(styled_text(styled))); });
    TextLayout layout = styled.layout();
    Bounds b = layout.bounds();
    // The caret at the text's end stands on the last line, so its being below the box's top shows
    // that the 150 px box made the text wrap. The first-line check further down needs that.
    auto second_line =
        layout.position_for_index(std::string("first line of text that wraps onto a second line").size());
    ASSERT_TRUE(second_line.has_value());
    EXPECT_GT(second_line->origin.y, b.top()) << "the text wrapped";
    EXPECT_EQ(layout.index_for_position({b.left() - 50, b.top() + 2}), 0u);
    // Two pixels below the top is still the first line, so a point far to the right gives that
    // line's end: more than 0, yet less than the text's size because a second line follows. Only a
    // point below the last line as well reaches the text's end.
    std::size_t end_of_first = layout.index_for_position({b.right() + 50, b.top() + 2});
    EXPECT_GT(end_of_first, 0u);
    EXPECT_LT(end_of_first, styled.text().size());
    EXPECT_EQ(layout.index_for_position({b.right() + 50, b.bottom() + 100}), styled.text().size());
}

// The two queries answer differently without a layout: a position is empty, but an index is a
// plain 0, which also is a valid hit. A caller that must tell these apart has to ask is_laid_out.
TEST(StyledTextLayout, APositionIsNoneBeforeTheTextWasLaidOut) {
    StyledText styled("never shown");
    EXPECT_FALSE(styled.layout().position_for_index(0).has_value());
    EXPECT_EQ(styled.layout().index_for_position({10, 10}), 0u);
}

// The same text stands in two 60 px boxes, one wrapping and one with an ellipsis, so their heights
// can be compared. The column aligns its items to the start; stretched to the column's width, the
// "natural" box would not show the width of its own text.
TEST(TextElements, NoWrapWithEllipsisKeepsOneLineInTheBoxWidth) {
    Harness h([&](Window&) {
        return div()
            .flex_col()
            .items_start()
            .child(div().id("wrapped").w(px(60)).child(text("one two three four five")))
            .child(div().id("clipped").w(px(60)).text_ellipsis().child(text("one two three four five")))
            .child(div().id("natural").child(text("one")));
    });
    ElementInfo wrapped = h.window->element({"wrapped"});
    ElementInfo clipped = h.window->element({"clipped"});
    EXPECT_GT(wrapped.bounds.size.height, clipped.bounds.size.height * 2);
    EXPECT_EQ(clipped.bounds.size.width, 60);
    // One line at the default size is 16 px times 1.3, or 20.8 px, give or take a pixel.
    EXPECT_NEAR(clipped.bounds.size.height, 16 * 1.3f, 1.0f);
    EXPECT_LT(h.window->element({"natural"}).bounds.size.width, 40);
}

// A truncating label in a row gives way to the controls beside it: whatever the row's width, the
// buttons keep their whole size inside the row, the label stays on one line and is cut with "…" once
// it no longer fits, down to nothing.
TEST(TextElements, ATruncatingLabelGivesWayToItsRowsControls) {
    const std::string name = "customer_portal_authentication_service_backend_refactoring_2026";
    // The controls neither shrink nor wrap, which leaves the label as the one item in the row that
    // can give up width. They have no vertical padding, so a button's height serves below as the
    // height of one line.
    const auto button = [](const char* id, const char* label) {
        return div().id(id).flex_none().whitespace_nowrap().padding_x(px(4)).child(text(label));
    };
    // The build function captures this by reference: changing it has no effect until a refresh and
    // run_until_idle have built and laid out another frame. The first frame is built with a width
    // of 0, so nothing is measured before the row is widened.
    float row_width = 0;
    Harness h([&](Window&) {
        return div().items_start().child(div()
                                             .id("row")
                                             .flex()
                                             .flex_row()
                                             .w(px(row_width))
                                             .child(truncate(div().id("label")).child(text("📂 " + name)))
                                             .child(button("new", "+ Session"))
                                             .child(button("folder", "Folder")));
    }, {2200, 100});
    // At 2000 px everything fits, and the sizes read here are the natural ones that the narrower
    // rows are held to.
    row_width = 2000;
    h.window->window().refresh();
    h.window->run_until_idle();
    const float new_width = h.window->element({"new"}).bounds.size.width;
    const float folder_width = h.window->element({"folder"}).bounds.size.width;
    const float line = h.window->element({"new"}).bounds.size.height;
    EXPECT_FALSE(shows_cut_text(h.window->window(), h.window->element({"label"}))) << "a label with room is whole";
    // The last two widths sit around the point where the label vanishes: one pixel more than both
    // buttons need, then ten pixels less.
    const struct {
        float width;
        bool cut;
    } cases[] = {{2000, false}, {400, true}, {200, true}, {new_width + folder_width + 1, true},
                 {new_width + folder_width - 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        row_width = c.width;
        h.window->window().refresh();
        h.window->run_until_idle();
        const ElementInfo row = h.window->element({"row"});
        const ElementInfo label = h.window->element({"label"});
        const ElementInfo folder = h.window->element({"folder"});
        EXPECT_EQ(h.window->element({"new"}).bounds.size.width, new_width);
        EXPECT_EQ(folder.bounds.size.width, folder_width);
        // Half a line of slack absorbs rounding but not a second line, which would make the label
        // about twice as high.
        EXPECT_LT(label.bounds.size.height, 1.5f * line) << "one line";
        EXPECT_GE(label.bounds.size.width, 0);
        EXPECT_EQ(shows_cut_text(h.window->window(), label), c.cut);
        EXPECT_EQ(label.text, "📂 " + name) << "the element keeps the whole text";
        // In a row narrower than its two buttons they cannot end inside it, as they keep their
        // size; the right edge is checked just for rows that can hold both.
        if (c.width >= new_width + folder_width) {
            EXPECT_LE(folder.bounds.right(), row.bounds.right() + 0.5f);
        }
    }
}

// Six names that differ only at their end: cut from the end they all show the same; cut from the middle
// each keeps its start and its own end, and a name that fits is shown whole either way.
TEST(TextElements, AMiddleCutKeepsTheEndsOfNamesThatDifferThere) {
    std::vector<std::string> names;
    // The number before ".ts" is the sole difference between the names, so whether it is still
    // shown decides if two cut names can be told apart.
    for (int n = 1; n <= 6; ++n) names.push_back("src/authentication_session_token_refresh_handler" + std::to_string(n) + ".ts");
    const struct {
        bool middle;
        float width;
        bool cut;
    } cases[] = {{false, 160, true}, {true, 160, true}, {true, 90, true}, {true, 2000, false}, {false, 2000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.middle ? "middle " : "end ") + std::to_string(static_cast<int>(c.width)));
        Harness h([&](Window&) {
            Div list = div().flex_col().items_start();
            for (std::size_t i = 0; i < names.size(); ++i) {
                // The index is part of the id, so that each of the six labels can be looked up by
                // itself after the frame.
                Div label = div().id(ElementId("name", i)).w(px(c.width));
                label = c.middle ? truncate_middle(std::move(label)) : truncate(std::move(label));
                list = std::move(list).child(std::move(label).child(text(names[i])));
            }
            return list;
        }, {2200, 400});
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const ElementInfo label = h.window->element({ElementId("name", i)});
            EXPECT_EQ(label.text, names[i]) << "the element keeps the whole name";
            EXPECT_EQ(shows_cut_text(h.window->window(), label), c.cut);
            shown.push_back(shown_text(h.window->window(), label));
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(shown[i]);
            if (!c.cut) {
                EXPECT_EQ(shown[i], names[i]);
                continue;
            }
            // Sizes are in bytes and "…" takes three of them, so a cut name is shorter only if
            // more than three bytes were left out; here each whole name has 52.
            EXPECT_LT(shown[i].size(), names[i].size());
            EXPECT_TRUE(shown[i].starts_with("src/"));
            // Names are numbered from 1 and the index from 0: the first must end in "1.ts".
            const std::string end = std::to_string(i + 1) + ".ts";
            EXPECT_EQ(shown[i].ends_with("…"), !c.middle);
            EXPECT_EQ(shown[i].ends_with(end), c.middle) << "the middle cut keeps the number";
            EXPECT_NE(shown[i].find("…"), std::string::npos);
        }
        const std::set<std::string> distinct(shown.begin(), shown.end());
        // Six different strings are expected when the cut is in the middle or there is none; cut
        // at the end, all six collapse into one.
        EXPECT_EQ(distinct.size(), c.middle || !c.cut ? names.size() : 1u);
    }
}

TEST(TextElements, TextStyleIsInheritedAndRemsFollowTheWindow) {
    Harness h([&](Window&) {
        return div()
            .items_start()
            .text_color(rgb(0x123456))
            .text_size(rems(2))
            .child(div().id("inner").child(div().id("leaf").child(text("Ag"))));
    });
    EXPECT_EQ(h.window->element({"leaf"}).text_color, rgb(0x123456));
    float tall = h.window->element({"leaf"}).bounds.size.height;
    EXPECT_NEAR(tall, 32 * 1.3f, 1.0f);
    h.window->window().set_rem_size(8);
    h.window->run_until_idle();
    EXPECT_NEAR(h.window->element({"leaf"}).bounds.size.height, 16 * 1.3f, 1.0f);
}

// Each frame builds the strings afresh, so the shaped texts have to be found again by their
// content. The count is cumulative: an equal count after three more frames means that none of the
// 50 rows was shaped again.
TEST(TextElements, AnUnchangedFrameShapesNoText) {
    Harness h([&](Window&) {
        auto col = div().flex_col();
        for (int i = 0; i < 50; ++i) {
            col = std::move(col).child(div().child(text("message number " + std::to_string(i) + " 안녕")));
        }
        return col;
    });
    std::size_t shaped = h.window->window().text_shape_count();
    EXPECT_GT(shaped, 0u);
    for (int i = 0; i < 3; ++i) {
        h.window->window().refresh();
        h.window->run_until_idle();
    }
    EXPECT_EQ(h.window->window().text_shape_count(), shaped);
}

// The 200 px neighbour alone exceeds the 120 px row, so the label is pressed to shrink. Its floor
// is the width of "extraordinarily", measured by itself in a second harness.
TEST(TextElements, AShrinkingLabelKeepsItsLongestWord) {
    Harness h([&](Window&) {
        return div()
            .w(px(120))
            .child(div().id("label").child(text("tiny extraordinarily")))
            .child(div().id("wide").w(px(200)).flex_shrink(1));
    });
    ElementInfo label = h.window->element({"label"});
    Harness only(
        [&](Window&) { return div().items_start().child(div().id("word").child(text("extraordinarily"))); });
    EXPECT_GE(label.bounds.size.width, only.window->element({"word"}).bounds.size.width);
}

// A word wider than the box its text stands in breaks between its characters wherever the text is placed:
// every line ends inside the box, the text holds every character, and the words that fit stay whole.
TEST(TextElements, AWordWiderThanItsBoxBreaksBetweenCharactersWhereverTheTextStands) {
    std::string word;
    // Thirty blocks of ten letters and digits make a word of 300 characters without a space; the
    // digit changes from block to block.
    for (int i = 0; i < 30; ++i) word += "abcdefghi" + std::to_string(i % 10);
    const std::string content = "Here is " + word + " and the end.";
    const auto leaf = [&] { return div().id("text").child(styled_text(StyledText(content))); };
    // Each case holds a function rather than a finished element, so the tree is built anew for
    // every frame of its own harness.
    const struct {
        const char* name;
        std::function<Div()> build;
    } cases[] = {
        {"in a box", [&] { return div().w(px(100)).child(leaf()); }},
        {"in a column", [&] { return div().w(px(100)).flex_col().child(leaf()); }},
        {"in a growing column of a row",
         [&] { return div().w(px(100)).child(div().flex_1().flex_col().child(leaf())); }},
        {"beside a mark that keeps its width",
         [&] { return div().w(px(100)).child(div().w(px(20)).flex_none().child(text("•"))).child(leaf()); }},
        {"two boxes down",
         [&] { return div().w(px(100)).child(div().flex_col().child(div().padding_x(px(4)).child(leaf()))); }},
        {"in a bubble of at most the whole width",
         [&] { return div().w(px(100)).justify_end().child(div().max_w(relative(1)).padding_x(px(6)).child(leaf())); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is 400 px wide, well beyond the 100 px box, so text that ran out of its box
        // would have room to do so and be noticed.
        Harness h([&](Window&) { return div().items_start().child(c.build()); }, {400, 2000});
        const ElementInfo text = h.window->element({"text"});
        ASSERT_TRUE(text.text_layout);
        EXPECT_EQ(text.text, content);
        EXPECT_LE(text.bounds.right(), 100.5f) << "the text's box stays in the 100 px";
        // Carets on one line share the same y, so the number of distinct values is the number of
        // lines.
        std::set<float> lines;
        std::vector<std::size_t> outside;
        for (std::size_t i : code_point_boundaries(content)) {
            const auto caret = text.text_layout->position_for_index(i);
            ASSERT_TRUE(caret) << i;
            if (caret->origin.x < text.bounds.left() - 0.5f || caret->origin.x > text.bounds.right() + 0.5f)
                outside.push_back(i);
            lines.insert(caret->origin.y);
        }
        // The message is evaluated only when the expectation fails, that is, when the list has a
        // first entry to read.
        EXPECT_TRUE(outside.empty()) << outside.size() << " characters outside the box, the first at byte "
                                     << outside.front();
        // The content has 321 bytes, and 321 * 7 / 100 is 22 in whole numbers, so at least 23
        // lines are required.
        EXPECT_GT(lines.size(), content.size() * 7 / 100) << "the word takes many lines";
        // Byte 5 is where "is" starts, after "Here ". Both words must share a line although the
        // long word behind them has to be broken.
        const auto here = text.text_layout->position_for_index(0), is = text.text_layout->position_for_index(5);
        EXPECT_EQ(here->origin.y, is->origin.y) << "words that fit are kept on their line";
    }
}

// A line broken between two characters of a word draws that line's characters and nothing more: each line
// holds as many glyphs as characters (the texts have no ligatures), and the text takes several lines.
TEST(TextElements, ABreakInsideAWordAddsNoHyphen) {
    std::string hash, base64 = "echo ";
    for (int i = 0; i < 12; ++i) hash += "0123456789abcde";
    for (int i = 0; i < 20; ++i) base64 += "QUJDREVHSElKS0xNTk9QUVJTVFVWV1hZWg==";
    const struct {
        const char* name;
        std::string text;
        FontFamily family;
    } cases[] = {
        {"a hash in prose", "commit " + hash + " was pushed", FontFamily::Sans},
        {"a URL", "https://example.com/" + hash + "/download?token=" + hash, FontFamily::Sans},
        {"base64 in a command", base64, FontFamily::Mono},
    };
    // The text system is used directly, without a window, because the test needs the Pango layout
    // itself to count glyphs line by line.
    TextSystem texts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextStyle style;
        style.font_size = 13;
        style.family = c.family;
        const auto shaped = texts.shape(c.text, nullptr, 0, style, 90.0f);
        ASSERT_TRUE(shaped->layout);
        ASSERT_GT(shaped->line_count(), 3u);
        // The list and its lines belong to the layout and must be neither freed nor changed; they
        // stay valid here because shaped is held through the loop.
        for (GSList* l = pango_layout_get_lines_readonly(shaped->layout); l; l = l->next) {
            const PangoLayoutLine* line = static_cast<PangoLayoutLine*>(l->data);
            // A line's start index is a byte offset into the text the layout holds, so the pointer
            // is taken from that text and not from the case's string.
            const char* start = pango_layout_get_text(shaped->layout) + line->start_index;
            // A line is made of runs, each with its own glyph string, so the count is their sum. A
            // hyphen added at the break would be one glyph more than the line has characters.
            int glyphs = 0;
            for (GSList* run = line->runs; run; run = run->next)
                glyphs += static_cast<PangoGlyphItem*>(run->data)->glyphs->num_glyphs;
            // The line's text is not terminated where the line ends; its length in bytes has to be
            // passed, here and to the character count below.
            const std::string shown(start, static_cast<std::size_t>(line->length));
            EXPECT_EQ(glyphs, g_utf8_strlen(start, line->length)) << "line \"" << shown << "\"";
        }
    }
}

}  // namespace
}  // namespace platform::ui
