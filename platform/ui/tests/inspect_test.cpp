// What a test reads back of the last frame: resolved borders, cursors and text style, a styled text's runs and
// layout, and leaves found by their text.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "harness.hpp"
#include "platform/ui/list.hpp"

namespace platform::ui {
namespace {

using testing::Harness;

// Hovering the badge also counts as hovering the card around it, so both colours change whether
// the pointer is sent to the card or to the badge. The badge has no hover style of its own; its
// second colour comes from `group_hover`, which names the group that the card opens.
TEST(ElementInfoReadBack, BorderColourFollowsHoverAndGroupHoverWhileWidthsStayPerSide) {
    Harness h([&](Window&) {
        // The order of the border calls matters for the card: `border` gives one width along with
        // the colour, and the later `border_widths` replaces that width side by side while the
        // colour stays.
        return div()
            .flex_col()
            .child(div()
                       .id("card")
                       .group("card")
                       .size(px(60))
                       .border(1, rgb(0x111111))
                       .border_widths({1, 2, 3, 4})
                       .hover({std::nullopt, std::nullopt, rgb(0xaa0000)})
                       .child(div()
                                  .id("badge")
                                  .size(px(10))
                                  .border(1, rgb(0x222222))
                                  .group_hover("card", {std::nullopt, std::nullopt, rgb(0x00bb00)})))
            .child(div().id("elsewhere").size(px(20)));
    });
    struct Case {
        const char* hovered;
        Color card, badge;
    };
    // The first case is repeated last, after two hovered ones, to show that both colours go back
    // once the pointer has left.
    for (const Case& c : {Case{"elsewhere", rgb(0x111111), rgb(0x222222)},
                          Case{"card", rgb(0xaa0000), rgb(0x00bb00)},
                          Case{"badge", rgb(0xaa0000), rgb(0x00bb00)},
                          Case{"elsewhere", rgb(0x111111), rgb(0x222222)}}) {
        h.window->hover({c.hovered});
        ElementInfo card = h.window->element({"card"});
        EXPECT_EQ(card.border_color, c.card) << "hovering " << c.hovered;
        EXPECT_EQ(h.window->element({"badge"}).border_color, c.badge) << "hovering " << c.hovered;
        // The hover style leaves its first two fields empty and sets a colour alone, so the four
        // widths must read the same in hovered and unhovered cases.
        EXPECT_EQ(card.border_widths, (Sides<float>{1, 2, 3, 4}));
    }
    EXPECT_EQ(h.window->element({"elsewhere"}).border_widths, (Sides<float>{}));
}

// The root sets all three properties and its children override one or two of them, so a value read
// on a child shows whether it came down from the root. Size and weight do; the cursor does not.
TEST(ElementInfoReadBack, CursorIsTheElementsOwnAndFontSizeAndWeightAreInherited) {
    Harness h([&](Window&) {
        return div()
            .text_size(rems(1.5f))
            .font_weight(FontWeight::Semibold)
            .cursor(Cursor::PointingHand)
            .id("outer")
            .child(div().id("plain").child(text("a")))
            .child(div().id("beam").cursor(Cursor::IBeam).text_size(px(11)).child(text("b")))
            .child(div().id("light").font_weight(FontWeight::Light).child(text("c")));
    });
    struct Case {
        const char* id;
        // Empty means that the element set no cursor itself, even when an ancestor did, as for
        // "plain" and "light" under the pointing hand of "outer".
        std::optional<Cursor> cursor;
        float font_size;
        FontWeight weight;
    };
    // The 24 px follow from 1.5 rems at 16 px per rem. "beam" replaces the size with 11 px but
    // keeps the inherited weight, and "light" does the reverse.
    for (const Case& c : {Case{"outer", Cursor::PointingHand, 24, FontWeight::Semibold},
                          Case{"plain", std::nullopt, 24, FontWeight::Semibold},
                          Case{"beam", Cursor::IBeam, 11, FontWeight::Semibold},
                          Case{"light", std::nullopt, 24, FontWeight::Light}}) {
        ElementInfo info = h.window->element({c.id});
        EXPECT_EQ(info.cursor, c.cursor) << c.id;
        EXPECT_FLOAT_EQ(info.font_size, c.font_size) << c.id;
        EXPECT_EQ(info.font_weight, c.weight) << c.id;
    }
    // The size is kept in rems and resolved when a frame is drawn: at 10 px per rem the same 1.5
    // rems become 15 px. A frame has to run before the read, since elements are read back from the
    // last one drawn.
    h.window->window().set_rem_size(10);
    h.window->run_until_idle();
    EXPECT_FLOAT_EQ(h.window->element({"plain"}).font_size, 15) << "rems follow the window";
}

TEST(ElementInfoReadBack, AStyledTextGivesItsRunsAndLayoutThroughItsOneWrapper) {
    // Run offsets count UTF-8 bytes and the end is exclusive. "hello" is bytes 0 to 5, the space
    // is byte 5, and the two Hangul syllables take three bytes each, so they are 6 to 12.
    StyledText first("hello 세계 world", {TextRun{0, 5, rgb(0xff0000), FontWeight::Bold, std::nullopt,
                                                 std::nullopt, false, std::nullopt},
                                         TextRun{6, 12, std::nullopt, std::nullopt, rgb(0x0000ff),
                                                 Underline{rgb(0x00ff00), 1, false}, false, std::nullopt}});
    StyledText second("second");
    StyledText third("third");  // its own layout: copies of one StyledText share theirs
    Harness h([&](Window&) {
        return div()
            .flex_col()
            .child(div().id("wrapper").child(div().child(styled_text(first))))
            .child(styled_text(second).id("leaf"))
            .child(div().id("both").child(styled_text(third)).child(styled_text(StyledText("fourth"))))
            .child(div().id("plain").child(text("not styled")));
    });
    // The styled text lies two levels down, inside a div without an id. The wrapper still reports
    // its runs and layout because it holds just one styled text.
    ElementInfo wrapper = h.window->element({"wrapper"});
    ASSERT_EQ(wrapper.runs.size(), 2u);
    EXPECT_EQ(wrapper.runs[0].start, 0u);
    EXPECT_EQ(wrapper.runs[0].end, 5u);
    EXPECT_EQ(wrapper.runs[0].color, rgb(0xff0000));
    EXPECT_EQ(wrapper.runs[1].background, rgb(0x0000ff));
    // These two checks are `ASSERT`, not `EXPECT`, because the lines after them dereference the
    // layout and ask it for positions.
    ASSERT_TRUE(wrapper.text_layout.has_value());
    ASSERT_TRUE(wrapper.text_layout->is_laid_out());
    // Index 6 is the caret in front of the first Hangul syllable. The check goes there and back:
    // index to position, then a point a quarter pixel right of that position to index 6 again. The
    // small offset keeps the point in the near half of the glyph, so it does not round to the next
    // caret.
    auto caret = wrapper.text_layout->position_for_index(6);
    ASSERT_TRUE(caret.has_value());
    EXPECT_TRUE(wrapper.bounds.contains({caret->origin.x + 0.5f, caret->origin.y + caret->line_height / 2}));
    EXPECT_EQ(wrapper.text_layout->index_for_position({caret->origin.x + 0.25f, caret->origin.y + 1}), 6u);

    ElementInfo leaf = h.window->element({"leaf"});
    EXPECT_TRUE(leaf.runs.empty());
    ASSERT_TRUE(leaf.text_layout.has_value()) << "a styled leaf without runs still has its layout";
    EXPECT_EQ(leaf.text, "second");

    // With two styled texts below it, an element reports neither layout nor runs, so a caller has
    // to address the leaf it wants.
    EXPECT_FALSE(h.window->element({"both"}).text_layout.has_value()) << "two styled texts: neither is meant";
    EXPECT_TRUE(h.window->element({"both"}).runs.empty());
    EXPECT_FALSE(h.window->element({"plain"}).text_layout.has_value());
}

TEST(TextLookup, FindsLeavesWithoutIdsByWholeTextOrFragment) {
    // Twenty items of 20 px in a list 100 px high, with no overdraw, so "item 3" is built and
    // "item 19" is not. Text lookup sees what the last frame built, not what the list could show.
    ListState list_state(20, ListAlignment::Top, 0);
    Harness h([&](Window&) {
        return div()
            .flex_col()
            .size_full()
            .child(div().id("status").child(div().text_color(rgb(0x00aa00)).child(text("저장됨"))))
            .child(div().id("other").child(text("저장됨 (2)")))
            .child(div().child(styled_text(StyledText("> prompt line", {TextRun{0, 1, rgb(0x0000ff), std::nullopt, std::nullopt, std::nullopt, false, std::nullopt}}))))
            .child(div().text_size(px(12)).child(text("twice")).child(text("twice")))
            .child(list(list_state, [](std::size_t i) {
                       return div().id(ElementId("row", i)).h(px(20)).child(text("item " + std::to_string(i)));
                   }).h(px(100)));
    });
    ElementInfo saved = h.window->element_with_text("저장됨");
    EXPECT_EQ(saved.text_color, rgb(0x00aa00));
    // The path holds "status" alone: the coloured div around the text and the root have no id and
    // leave no gap in it.
    EXPECT_EQ(saved.id_path, (std::vector<ElementId>{"status"})) << "the ids of its ancestors";
    EXPECT_GT(saved.bounds.size.width, 0);

    struct Case {
        const char* text;
        std::size_t whole, containing;
    };
    // The two counts differ where a text is part of a longer one: the first also occurs in the
    // leaf ending in "(2)", and "prompt" is a fragment of "> prompt line", so it matches no whole
    // text.
    for (const Case& c : {Case{"저장됨", 1, 2}, Case{"twice", 2, 2}, Case{"item 3", 1, 1}, Case{"item 19", 0, 0},
                          Case{"prompt", 0, 1}, Case{"missing", 0, 0}}) {
        EXPECT_EQ(h.window->find_text(c.text).size(), c.whole) << c.text;
        EXPECT_EQ(h.window->find_text_containing(c.text).size(), c.containing) << c.text;
    }
    ElementInfo prompt = h.window->find_text_containing("prompt").front();
    ASSERT_EQ(prompt.runs.size(), 1u) << "a styled leaf found by text carries its runs";
    EXPECT_TRUE(prompt.text_layout.has_value());
    EXPECT_FLOAT_EQ(h.window->find_text("twice").front().font_size, 12);

    // `element_with_text` wants exactly one match and throws for two as well as for none;
    // `find_text` is the call for a text that may repeat.
    EXPECT_THROW(h.window->element_with_text("twice"), std::logic_error);
    EXPECT_THROW(h.window->element_with_text("missing"), std::logic_error);
}

// The handler sits on the div around the text, and the text leaf has none. Clicking the centre of
// the leaf's bounds must still reach the parent's handler. The padding moves the text away from
// the window's origin, so the bounds have to be in window coordinates for the click to land.
TEST(TextLookup, AFoundLeafCanBeClicked) {
    int clicks = 0;
    Harness h([&](Window&) {
        return div().p(px(30)).child(
            div().on_click([&](const ClickEvent&, Window&) { ++clicks; }).child(text("Press me")));
    });
    h.window->click(h.window->element_with_text("Press me").bounds.center());
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace platform::ui
