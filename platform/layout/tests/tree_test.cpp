// Layout checked as dumps of boxes (label x y width x height) against hand-computed rectangles.

#include "platform/layout/tree.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace platform::layout {
namespace {

// A text stand-in: words of given widths, wrapped greedily, 10 px per line, baseline at 8 px.
struct FakeText {
    std::vector<float> words;
    float space = 5;
};

MeasureOutput measure_fake_text(const MeasureInput& in, void* context) {
    const auto* text = static_cast<const FakeText*>(context);
    if (text == nullptr) {
        return {};
    }
    float limit = 1e9f;
    if (in.known_width) {
        limit = *in.known_width;
    } else if (in.available_width.is_definite()) {
        limit = in.available_width.value;
    } else if (in.available_width.kind == AvailableSpace::Kind::MinContent) {
        limit = 0;
    }
    float line = 0, widest = 0;
    int lines = 1;
    for (float w : text->words) {
        if (line > 0 && line + text->space + w > limit) {
            ++lines;
            line = w;
        } else {
            line += (line > 0 ? text->space : 0) + w;
        }
        widest = std::max(widest, line);
    }
    return {{in.known_width.value_or(widest), static_cast<float>(lines * 10)}, 8.0f};
}

Style sized(float w, float h) {
    Style s;
    s.width = Dimension::px(w);
    s.height = Dimension::px(h);
    return s;
}

class Builder {
  public:
    Builder() { tree.set_measure_function(measure_fake_text); }
    NodeId box(const char* label, const Style& style, std::vector<NodeId> children = {}) {
        NodeId id = tree.new_node(style);
        tree.set_label(id, label);
        for (NodeId c : children) {
            tree.add_child(id, c);
        }
        return id;
    }
    NodeId text(const char* label, FakeText* text, const Style& style = {}) {
        NodeId id = tree.new_leaf(style, text);
        tree.set_label(id, label);
        return id;
    }
    std::string run(NodeId root, float w, float h) {
        tree.compute_layout(root, AvailableSpace::definite(w), AvailableSpace::definite(h));
        return tree.dump(root);
    }
    LayoutTree tree;
};

struct JustifyCase {
    JustifyContent justify;
    const char* expected;
};

TEST(FlexLayout, JustifyContentPlacesItemsAlongARow) {
    const JustifyCase cases[] = {
        {JustifyContent::Start, "root 0 0 100x20\n  a 0 0 20x20\n  b 30 0 20x20\n"},
        {JustifyContent::End, "root 0 0 100x20\n  a 50 0 20x20\n  b 80 0 20x20\n"},
        {JustifyContent::Center, "root 0 0 100x20\n  a 25 0 20x20\n  b 55 0 20x20\n"},
        {JustifyContent::SpaceBetween, "root 0 0 100x20\n  a 0 0 20x20\n  b 80 0 20x20\n"},
        {JustifyContent::SpaceAround, "root 0 0 100x20\n  a 13 0 20x20\n  b 68 0 20x20\n"},
        {JustifyContent::SpaceEvenly, "root 0 0 100x20\n  a 17 0 20x20\n  b 63 0 20x20\n"},
    };
    for (const auto& c : cases) {
        Builder b;
        Style root = sized(100, 20);
        root.justify_content = c.justify;
        root.column_gap = 10;
        NodeId r = b.box("root", root, {b.box("a", sized(20, 20)), b.box("b", sized(20, 20))});
        EXPECT_EQ(b.run(r, 100, 20), c.expected) << "justify " << static_cast<int>(c.justify);
    }
}

TEST(FlexLayout, GrowAndShrinkRespectMinAndMax) {
    Builder b;
    Style grow1;
    grow1.flex_grow = 1;
    grow1.height = Dimension::px(10);
    Style grow_capped = grow1;
    grow_capped.max_width = Dimension::px(20);
    Style grow2 = grow1;
    grow2.flex_grow = 2;
    NodeId r = b.box("root", sized(200, 10),
                     {b.box("capped", grow_capped), b.box("one", grow1), b.box("two", grow2)});
    // The capped item freezes at 20; the other 180 px split 1:2.
    EXPECT_EQ(b.run(r, 200, 10),
              "root 0 0 200x10\n  capped 0 0 20x10\n  one 20 0 60x10\n  two 80 0 120x10\n");

    Builder s;
    Style wide = sized(100, 10);
    Style wide_min = wide;
    wide_min.min_width = Dimension::px(80);
    Style rigid = wide;
    rigid.flex_shrink = 0;
    NodeId r2 =
        s.box("root", sized(150, 10), {s.box("min", wide_min), s.box("plain", wide), s.box("rigid", rigid)});
    // 150 px for 300: the rigid item keeps 100, the min item stops at 80, the plain item takes what is left.
    EXPECT_EQ(s.run(r2, 150, 10),
              "root 0 0 150x10\n  min 0 0 80x10\n  plain 80 0 0x10\n  rigid 80 0 100x10\n");
}

TEST(FlexLayout, BasisInPixelsAndFractions) {
    Builder b;
    Style half;
    half.flex_basis = Dimension::fraction(0.5f);
    Style px30;
    px30.flex_basis = Dimension::px(30);
    px30.flex_grow = 1;
    NodeId r = b.box("root", sized(100, 10), {b.box("half", half), b.box("px", px30)});
    EXPECT_EQ(b.run(r, 100, 10), "root 0 0 100x10\n  half 0 0 50x10\n  px 50 0 50x10\n");
}

TEST(FlexLayout, WrapAndWrapReverse) {
    for (FlexWrap wrap : {FlexWrap::Wrap, FlexWrap::WrapReverse}) {
        Builder b;
        Style root;
        root.width = Dimension::px(100);
        root.flex_wrap = wrap;
        root.column_gap = 10;
        root.row_gap = 5;
        root.align_items = AlignItems::Start;
        NodeId r = b.box("root", root,
                         {b.box("a", sized(40, 10)), b.box("b", sized(40, 20)), b.box("c", sized(40, 10))});
        std::string got = b.run(r, 100, 500);
        if (wrap == FlexWrap::Wrap) {
            EXPECT_EQ(got, "root 0 0 100x35\n  a 0 0 40x10\n  b 50 0 40x20\n  c 0 25 40x10\n");
        } else {
            // With wrap-reverse the cross start is the bottom of each line.
            EXPECT_EQ(got, "root 0 0 100x35\n  a 0 25 40x10\n  b 50 15 40x20\n  c 0 0 40x10\n");
        }
    }
}

TEST(FlexLayout, AutoMarginsTakeTheFreeSpace) {
    Builder b;
    Style push = sized(20, 10);
    push.margin.left = Dimension::automatic();
    Style centred = sized(20, 10);
    centred.margin = {Dimension::automatic(), Dimension::automatic(), Dimension::automatic(),
                      Dimension::automatic()};
    NodeId row = b.box("row", sized(100, 30), {b.box("left", sized(20, 10)), b.box("pushed", push)});
    NodeId middle = b.box("middle", sized(100, 30), {b.box("centred", centred)});
    Style col;
    col.flex_direction = FlexDirection::Column;
    NodeId r = b.box("root", col, {row, middle});
    EXPECT_EQ(b.run(r, 100, 60),
              "root 0 0 100x60\n  row 0 0 100x30\n    left 0 0 20x10\n    pushed 80 0 20x10\n"
              "  middle 0 30 100x30\n    centred 40 10 20x10\n");
}

TEST(FlexLayout, AbsoluteChildrenUseInsetsOfThePaddingBox) {
    Builder b;
    Style root = sized(100, 80);
    root.border = {2, 2, 2, 2};
    root.padding = {Dimension::px(10), Dimension::px(10), Dimension::px(10), Dimension::px(10)};
    Style corner = sized(10, 10);
    corner.position = Position::Absolute;
    corner.inset.top = Dimension::px(0);
    corner.inset.right = Dimension::px(0);
    Style cover;
    cover.position = Position::Absolute;
    cover.inset = {Dimension::px(5), Dimension::px(5), Dimension::px(5), Dimension::px(5)};
    Style full;
    full.position = Position::Absolute;
    full.width = Dimension::fraction(1);
    full.height = Dimension::fraction(1);
    NodeId r = b.box(
        "root", root,
        {b.box("flow", sized(30, 30)), b.box("corner", corner), b.box("cover", cover), b.box("full", full)});
    EXPECT_EQ(b.run(r, 100, 80),
              "root 0 0 100x80\n  flow 12 12 30x30\n  corner 88 2 10x10\n  cover 7 7 86x66\n"
              "  full 12 12 96x76\n");
}

TEST(FlexLayout, BaselineAlignmentLinesUpFirstBaselines) {
    Builder b;
    FakeText one{{20}}, two{{20, 20}};
    Style root;
    root.width = Dimension::px(100);
    root.align_items = AlignItems::Baseline;
    Style padded;
    padded.padding.top = Dimension::px(6);
    NodeId r = b.box("root", root, {b.text("plain", &one), b.box("padded", padded, {b.text("inner", &two)})});
    // plain's baseline (8) moves down to padded's (6 + 8).
    EXPECT_EQ(b.run(r, 100, 100),
              "root 0 0 100x16\n  plain 0 6 20x10\n  padded 20 0 45x16\n    inner 0 6 45x10\n");
}

TEST(FlexLayout, TextWrapsAtADefiniteWidthWithMaxContentHeight) {
    Builder b;
    FakeText words{{30, 30, 30, 30}};
    Style col;
    col.flex_direction = FlexDirection::Column;
    col.width = Dimension::px(70);
    NodeId r = b.box("column", col, {b.text("text", &words)});
    b.tree.compute_layout(r, AvailableSpace::definite(70), AvailableSpace::max_content());
    EXPECT_EQ(b.tree.dump(r), "column 0 0 70x20\n  text 0 0 70x20\n");
}

TEST(FlexLayout, AutomaticMinimumKeepsTheLongestWordUnlessOverflowIsHidden) {
    for (Overflow overflow : {Overflow::Visible, Overflow::Hidden}) {
        Builder b;
        FakeText words{{40, 10}};
        Style text_style;
        text_style.overflow_x = overflow;
        Style fixed = sized(40, 10);
        fixed.flex_shrink = 0;
        NodeId r = b.box("row", sized(60, 30), {b.box("fixed", fixed), b.text("text", &words, text_style)});
        std::string got = b.run(r, 60, 30);
        if (overflow == Overflow::Visible) {
            EXPECT_EQ(got, "row 0 0 60x30\n  fixed 0 0 40x10\n  text 40 0 40x30\n");
        } else {
            EXPECT_EQ(got, "row 0 0 60x30\n  fixed 0 0 40x10\n  text 40 0 20x30\n");
        }
    }
}

// A leaf asked for its narrowest width hears the inner width of the nearest box around it whose width is
// settled, through boxes whose width is not: the most any line of it can get.
TEST(FlexLayout, ALeafAskedForItsNarrowestWidthHearsTheNearestSettledWidthAroundIt) {
    struct Seen {
        std::vector<std::optional<float>> containing;
    };
    const struct {
        const char* name;
        float expected;
    } cases[] = {{"in a sized row", 100}, {"in a growing column of a sized row", 100},
                 {"in a sized row inside a padded row", 50}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        Seen seen;
        LayoutTree tree;
        tree.set_measure_function([&](const MeasureInput& in, void*) {
            if (in.available_width.kind == AvailableSpace::Kind::MinContent) seen.containing.push_back(in.containing_width);
            return MeasureOutput{{in.known_width.value_or(300), 10}, std::nullopt};
        });
        Style row = sized(100, 40);
        Style between;
        between.flex_direction = FlexDirection::Column;
        const NodeId leaf = tree.new_leaf({}, nullptr);
        NodeId inner = leaf;
        if (i == 1) {
            between.flex_grow = 1;
        } else if (i == 2) {
            between.flex_direction = FlexDirection::Row;
            between.width = Dimension::px(50);
            row.padding.left = row.padding.right = Dimension::px(10);
        }
        if (i > 0) {
            inner = tree.new_node(between);
            tree.add_child(inner, leaf);
        }
        const NodeId root = tree.new_node(row);
        tree.add_child(root, inner);
        tree.compute_layout(root, AvailableSpace::definite(500), AvailableSpace::definite(500));
        ASSERT_FALSE(seen.containing.empty()) << "the leaf was asked for its narrowest width";
        for (const std::optional<float>& width : seen.containing) EXPECT_EQ(width, cases[i].expected);
    }
}

// Items of `flex: 1` (basis 0) holding one unbreakable word each: CSS's `min-width: auto` keeps each at
// least as wide as its word whether the line grows, shrinks or wraps, and an explicit minimum of 0 or a
// hidden overflow gives that up.
TEST(FlexLayout, AutomaticMinimumHoldsWhenItemsGrowFromAZeroBasis) {
    struct Case {
        const char* name;
        float width;
        FlexWrap wrap;
        std::vector<float> words;  // one word per item
        std::optional<Dimension> min_width;
        Overflow overflow;
        const char* expected;
    };
    const Case cases[] = {
        {"growing: the wide word keeps its width, the rest share what is left", 300, FlexWrap::NoWrap,
         {90, 20, 20, 20, 20, 20}, std::nullopt, Overflow::Visible,
         "row 0 0 300x10\n  i0 0 0 90x10\n  i1 90 0 42x10\n  i2 132 0 42x10\n  i3 174 0 42x10\n"
         "  i4 216 0 42x10\n  i5 258 0 42x10\n"},
        {"shrinking below the words: each keeps its word and the line overflows", 100, FlexWrap::NoWrap,
         {70, 60}, std::nullopt, Overflow::Visible, "row 0 0 100x10\n  i0 0 0 70x10\n  i1 70 0 60x10\n"},
        {"wrapping breaks the line by the words' widths", 100, FlexWrap::Wrap, {60, 60, 30}, std::nullopt,
         Overflow::Visible, "row 0 0 100x20\n  i0 0 0 100x10\n  i1 0 10 60x10\n  i2 60 10 40x10\n"},
        {"an explicit minimum of 0 shares the line evenly", 300, FlexWrap::NoWrap, {90, 20, 20, 20, 20, 20},
         Dimension::px(0), Overflow::Visible,
         "row 0 0 300x10\n  i0 0 0 50x10\n  i1 50 0 50x10\n  i2 100 0 50x10\n  i3 150 0 50x10\n"
         "  i4 200 0 50x10\n  i5 250 0 50x10\n"},
        {"a hidden overflow has no automatic minimum", 100, FlexWrap::NoWrap, {70, 10}, std::nullopt,
         Overflow::Hidden, "row 0 0 100x10\n  i0 0 0 50x10\n  i1 50 0 50x10\n"},
    };
    const char* labels[] = {"i0", "i1", "i2", "i3", "i4", "i5"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Builder b;
        std::deque<FakeText> texts;
        Style row;
        row.width = Dimension::px(c.width);
        row.flex_wrap = c.wrap;
        row.align_items = AlignItems::Start;
        Style item;
        item.flex_grow = 1;
        item.flex_shrink = 1;
        item.flex_basis = Dimension::px(0);
        item.overflow_x = c.overflow;
        if (c.min_width) item.min_width = *c.min_width;
        std::vector<NodeId> items;
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            texts.push_back(FakeText{{c.words[i]}});
            items.push_back(b.text(labels[i], &texts.back(), item));
        }
        NodeId r = b.box("row", row, items);
        b.tree.compute_layout(r, AvailableSpace::definite(c.width), AvailableSpace::max_content());
        EXPECT_EQ(b.tree.dump(r), c.expected);
    }
}

// A picture (a replaced leaf with no content of its own to measure) beside a long text in a 300 px row, or
// under a tall box in a 100 px column: a width or height given in px is its narrowest size, so the text
// gives way and the picture keeps its size; a fraction or an explicit minimum of 0 lets it shrink, and so
// does an ordinary leaf of the same size.
struct PictureCase {
    const char* name;
    FlexDirection direction;
    Measured kind;
    Style picture;
    const char* expected;
};

TEST(FlexLayout, PictureKeepsItsGivenSizeAsItsAutomaticMinimum) {
    Style fraction_wide = sized(40, 40);
    fraction_wide.width = Dimension::fraction(0.1f);
    Style shrinkable = sized(40, 40);
    shrinkable.min_width = Dimension::px(0);
    const PictureCase cases[] = {
        {"a picture beside a long text", FlexDirection::Row, Measured::Replaced, sized(40, 40),
         "row 0 0 300x40\n  text 0 0 260x30\n  picture 260 0 40x40\n"},
        {"an ordinary leaf of the same size shrinks", FlexDirection::Row, Measured::Yes, sized(40, 40),
         "row 0 0 300x40\n  text 0 0 279x20\n  picture 279 0 21x40\n"},
        {"a width in a fraction is compressible", FlexDirection::Row, Measured::Replaced, fraction_wide,
         "row 0 0 300x40\n  text 0 0 284x20\n  picture 284 0 16x40\n"},
        {"an explicit minimum of 0 lets it shrink", FlexDirection::Row, Measured::Replaced, shrinkable,
         "row 0 0 300x40\n  text 0 0 279x20\n  picture 279 0 21x40\n"},
        {"a picture under a tall box in a column", FlexDirection::Column, Measured::Replaced, sized(40, 40),
         "row 0 0 300x100\n  text 0 0 0x60\n  picture 0 60 40x40\n"},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Builder b;
        FakeText words{{50, 50, 50, 50, 50, 50, 50, 50, 50, 50}};
        Style container;
        container.flex_direction = c.direction;
        container.align_items = AlignItems::Start;
        container.width = Dimension::px(300);
        if (c.direction == FlexDirection::Column) {
            container.height = Dimension::px(100);
        }
        Style text_style;
        if (c.direction == FlexDirection::Column) {
            text_style.height = Dimension::px(80);  // a box whose height, not its text, asks for the room
        }
        const NodeId text = b.text("text", c.direction == FlexDirection::Column ? nullptr : &words, text_style);
        const NodeId picture = b.tree.new_leaf(c.picture, nullptr, c.kind);
        b.tree.set_label(picture, "picture");
        const NodeId r = b.box("row", container, {text, picture});
        EXPECT_EQ(b.run(r, 300, 500), c.expected);
    }
}

// A wrapping row of word leaves (how inline text is built from words) beside a fixed 40 x 40 icon, in a
// 300 px row: the row of words narrows to its widest word, so it wraps and the icon keeps its size.
struct WordRowCase {
    const char* name;
    std::vector<float> words;
    FlexWrap wrap;
    bool nested;  // the words sit in a row of their own inside another non-wrapping row
    const char* expected;
};

TEST(FlexLayout, WrappingRowOfWordsNarrowsToItsWidestWordBesideAFixedBox) {
    const WordRowCase cases[] = {
        {"wraps beside the icon", {60, 60, 60, 60, 60}, FlexWrap::Wrap, false,
         "row 0 0 300x40\n  words 0 0 260x20\n    w 0 0 60x10\n    w 70 0 60x10\n    w 140 0 60x10\n"
         "    w 0 10 60x10\n    w 70 10 60x10\n  icon 260 0 40x40\n"},
        {"nested rows", {60, 60, 60, 60, 60}, FlexWrap::Wrap, true,
         "row 0 0 300x40\n  outer 0 0 260x20\n    words 0 0 260x20\n      w 0 0 60x10\n      w 70 0 60x10\n"
         "      w 140 0 60x10\n      w 0 10 60x10\n      w 70 10 60x10\n  icon 260 0 40x40\n"},
        {"a row that may not wrap keeps its whole line", {60, 60, 60, 60, 60}, FlexWrap::NoWrap, false,
         "row 0 0 300x40\n  words 0 0 340x10\n    w 0 0 60x10\n    w 70 0 60x10\n    w 140 0 60x10\n"
         "    w 210 0 60x10\n    w 280 0 60x10\n  icon 340 0 40x40\n"},
        {"a single long word is its own narrowest width", {400}, FlexWrap::Wrap, false,
         "row 0 0 300x40\n  words 0 0 400x10\n    w 0 0 400x10\n  icon 400 0 40x40\n"},
    };
    for (const WordRowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Builder b;
        std::vector<FakeText> words;
        for (float w : c.words) words.push_back(FakeText{{w}});
        Style row_of_words;
        row_of_words.flex_wrap = c.wrap;
        row_of_words.column_gap = 10;
        row_of_words.align_items = AlignItems::Start;
        std::vector<NodeId> leaves;
        for (FakeText& w : words) leaves.push_back(b.text("w", &w));
        NodeId text = b.box("words", row_of_words, leaves);
        if (c.nested) text = b.box("outer", Style{}, {text});
        FakeText icon_content{{40}};
        Style icon = sized(40, 40);
        Style row;
        row.width = Dimension::px(300);
        row.align_items = AlignItems::Start;
        NodeId r = b.box("row", row, {text, b.text("icon", &icon_content, icon)});
        EXPECT_EQ(b.run(r, 300, 500), c.expected);
    }
}

// A row of automatic width inside a column that centres its items (a dialog card) is as wide as its text but
// never wider than the column: a longer text wraps inside the column.
TEST(FlexLayout, RowOfAutomaticWidthInACentringColumnFitsItsTextIntoTheColumn) {
    struct Case {
        const char* name;
        std::vector<float> words;
        const char* expected;
    };
    const Case cases[] = {
        {"short text is centred at its own width", {50},
         "card 0 0 200x10\n  row 75 0 50x10\n    text 0 0 50x10\n"},
        {"long text wraps at the column's width", {50, 50, 50, 50, 50},
         "card 0 0 200x20\n  row 0 0 200x20\n    text 0 0 200x20\n"},
        {"a word wider than the column overflows alone", {250, 20},
         "card 0 0 200x20\n  row -25 0 250x20\n    text 0 0 250x20\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Builder b;
        FakeText words{c.words};
        Style card;
        card.flex_direction = FlexDirection::Column;
        card.align_items = AlignItems::Center;
        card.width = Dimension::px(200);
        NodeId r = b.box("card", card, {b.box("row", Style{}, {b.text("text", &words)})});
        EXPECT_EQ(b.run(r, 200, 500), c.expected);
    }
}

TEST(FlexLayout, RoundsToWholePixelsWithoutGaps) {
    Builder b;
    Style grow;
    grow.flex_grow = 1;
    NodeId r = b.box("root", sized(100, 10), {b.box("a", grow), b.box("b", grow), b.box("c", grow)});
    EXPECT_EQ(b.run(r, 100, 10), "root 0 0 100x10\n  a 0 0 33x10\n  b 33 0 34x10\n  c 67 0 33x10\n");
}

TEST(FlexLayout, BlockStacksChildrenAndStretchesThem) {
    Builder b;
    Style block;
    block.display = Display::Block;
    block.width = Dimension::px(50);
    Style auto_height;
    auto_height.height = Dimension::px(7);
    NodeId r = b.box("block", block, {b.box("a", auto_height), b.box("b", sized(20, 5))});
    EXPECT_EQ(b.run(r, 50, 100), "block 0 0 50x12\n  a 0 0 50x7\n  b 0 7 20x5\n");
}

TEST(FlexLayout, MinAndMaxOfTheContainerBoundItsContentSize) {
    Builder b;
    Style col;
    col.flex_direction = FlexDirection::Column;
    col.width = Dimension::px(50);
    col.max_height = Dimension::px(25);
    col.min_width = Dimension::px(60);
    Style fixed = sized(10, 20);
    fixed.flex_shrink = 0;
    NodeId r = b.box("col", col, {b.box("a", fixed), b.box("b", fixed)});
    b.tree.compute_layout(r, AvailableSpace::definite(100), AvailableSpace::max_content());
    EXPECT_EQ(b.tree.dump(r), "col 0 0 60x25\n  a 0 0 10x20\n  b 0 20 10x20\n");
}

TEST(FlexLayout, CachesMeasuresAndRecomputesAfterAStyleChange) {
    Builder b;
    FakeText words{{30, 30}};
    NodeId text = b.text("text", &words);
    NodeId r = b.box("root", sized(100, 50), {text});
    b.run(r, 100, 50);
    std::size_t calls = b.tree.measure_calls();
    EXPECT_GT(calls, 0u);
    b.run(r, 100, 50);
    EXPECT_EQ(b.tree.measure_calls(), calls) << "an unchanged tree is not measured again";

    b.tree.set_style(r, sized(40, 50));
    // Too narrow for both words on one line: the text shrinks to 40 and wraps.
    EXPECT_EQ(b.run(r, 40, 50), "root 0 0 40x50\n  text 0 0 40x50\n");
    EXPECT_GT(b.tree.measure_calls(), calls);
}

// A column of message rows (a text that grows beside a fixed icon), as a timeline builds them. The measuring
// pass offers each row the column's content height and the placing pass its final height; neither changes
// what a text measures, so no text is measured twice with the same input. The middle text is wider than its
// row: it shrinks with the icon (280 : 16 of the 104 px too many) and wraps onto three lines.
TEST(FlexLayout, MeasuresEachTextOncePerInput) {
    struct Call {
        const void* context;
        std::optional<float> known_width, known_height;
        AvailableSpace available_width;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    Builder b;
    b.tree.set_measure_function([&calls](const MeasureInput& in, void* context) {
        calls.push_back({context, in.known_width, in.known_height, in.available_width});
        return measure_fake_text(in, context);
    });
    std::vector<FakeText> texts{{{30, 40}}, {{90, 90, 90}}, {{20}}};
    Style column;
    column.flex_direction = FlexDirection::Column;
    column.width = Dimension::px(200);
    Style message = column;
    message.width = Dimension::automatic();
    message.padding = {Dimension::px(4), Dimension::px(4), Dimension::px(4), Dimension::px(4)};
    message.row_gap = 2;
    Style line;
    line.align_items = AlignItems::Center;
    Style grow;
    grow.flex_grow = 1;
    std::vector<NodeId> messages;
    for (FakeText& t : texts) {
        NodeId l = b.box("line", line, {b.text("text", &t, grow), b.box("icon", sized(16, 16))});
        messages.push_back(b.box("message", message, {l}));
    }
    NodeId r = b.box("column", column, messages);
    b.tree.compute_layout(r, AvailableSpace::definite(200), AvailableSpace::max_content());
    EXPECT_EQ(b.tree.dump(r),
              "column 0 0 200x86\n"
              "  message 0 0 200x24\n    line 4 4 192x16\n      text 0 3 176x10\n      icon 176 0 16x16\n"
              "  message 0 24 200x38\n    line 4 4 192x30\n      text 0 0 182x30\n      icon 182 7 10x16\n"
              "  message 0 62 200x24\n    line 4 4 192x16\n      text 0 3 176x10\n      icon 176 0 16x16\n");
    for (std::size_t i = 0; i < calls.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(calls[i] == calls[j]) << "call " << i << " repeats call " << j;
        }
    }
}

// The sizes a tree keeps between layouts never outlive what they were computed from: after each change, a
// layout of the kept tree equals the layout of a tree built fresh in the changed state.
struct RelayoutState {
    float width = 100, height = 60;  // the room offered
    bool wrap = false;               // the column of items wraps at the height it is offered
    bool shown = true;               // the middle box is displayed
    std::vector<float> words{30, 30};
};

// A row filling the room: a column of three items inside a box of automatic size, a middle box with a child,
// a text, and a box sized in fractions of the row.
class RelayoutTree {
  public:
    explicit RelayoutTree(const RelayoutState& state) : text_{state.words} {
        NodeId items = b_.box("items", items_style(state), {b_.box("a", sized(20, 20)), b_.box("b", sized(20, 20)),
                                                            b_.box("c", sized(20, 20))});
        Style holder;
        holder.align_items = AlignItems::Start;
        items_ = items;
        NodeId holding = b_.box("holder", holder, {items});
        middle_ = b_.box("middle", middle_style(state), {b_.box("inner", sized(10, 10))});
        text_node_ = b_.text("text", &text_);
        Style part;
        part.width = Dimension::fraction(0.1f);
        part.height = Dimension::fraction(0.5f);
        part.flex_shrink = 0;
        Style root;
        root.align_items = AlignItems::Start;
        root.width = Dimension::fraction(1);
        root.height = Dimension::fraction(1);
        root_ = b_.box("root", root, {holding, middle_, text_node_, b_.box("part", part)});
    }
    std::string run(const RelayoutState& state) { return b_.run(root_, state.width, state.height); }
    void change_to(const RelayoutState& state, bool edit_text_in_place) {
        b_.tree.set_style(items_, items_style(state));
        b_.tree.set_style(middle_, middle_style(state));
        if (text_.words == state.words) {
            return;
        }
        if (edit_text_in_place) {
            text_.words = state.words;
            b_.tree.mark_dirty(text_node_);
        } else {
            texts_.push_back(FakeText{state.words});
            b_.tree.set_context(text_node_, &texts_.back());
        }
    }

  private:
    static Style items_style(const RelayoutState& state) {
        Style items;
        items.flex_direction = FlexDirection::Column;
        items.flex_wrap = state.wrap ? FlexWrap::Wrap : FlexWrap::NoWrap;
        items.align_items = AlignItems::Start;
        return items;
    }
    static Style middle_style(const RelayoutState& state) {
        Style middle = sized(10, 10);
        middle.display = state.shown ? Display::Flex : Display::None;
        return middle;
    }
    Builder b_;
    FakeText text_;
    std::deque<FakeText> texts_;
    NodeId root_ = 0, items_ = 0, middle_ = 0, text_node_ = 0;
};

TEST(FlexLayout, ALayoutAfterAChangeEqualsAFreshLayout) {
    struct Case {
        const char* name;
        std::vector<RelayoutState> steps;
        bool edit_text_in_place = false;  // the text object edited and marked, rather than a new one set
    };
    const Case cases[] = {
        {"a wrapping column offered another height wraps again",
         {{.height = 60, .wrap = true}, {.height = 40, .wrap = true}, {.height = 90, .wrap = true}}},
        {"a column made to wrap wraps at each height offered after",
         {{.height = 60}, {.height = 50, .wrap = true}, {.height = 30, .wrap = true}}},
        {"a column that stops wrapping stacks its items again", {{.height = 40, .wrap = true}, {.height = 40}}},
        {"fractions of the room follow it", {{.height = 60}, {.height = 90}, {.width = 200, .height = 90}}},
        {"a narrower room wraps the text", {{.width = 100}, {.width = 70}}},
        {"a hidden box shown again is placed", {{.shown = false}, {.shown = true}}},
        {"a box hidden again takes no room", {{.shown = true}, {.shown = false}}},
        {"a new text is measured", {{.words = {30, 30}}, {.words = {70}}, {.words = {10, 10}}}},
        {"a text edited in place and marked is measured again", {{.words = {30, 30}}, {.words = {70}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RelayoutTree kept(c.steps[0]);
        std::string previous;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            kept.change_to(c.steps[i], c.edit_text_in_place);
            std::string fresh = RelayoutTree(c.steps[i]).run(c.steps[i]);
            EXPECT_NE(fresh, previous) << "each step changes the layout";
            EXPECT_EQ(kept.run(c.steps[i]), fresh);
            previous = fresh;
        }
    }
}

}  // namespace
}  // namespace platform::layout

namespace platform::layout {
namespace {

// A word leaf as wide as its word and the space after it, the space hanging.
struct HangingWord {
    float width;
    float hanging;
};

MeasureOutput measure_hanging_word(const MeasureInput&, void* context) {
    const auto* word = static_cast<const HangingWord*>(context);
    MeasureOutput out;
    out.size = {word->width, 10};
    out.hanging_width = word->hanging;
    return out;
}

// The space at the end of a row's last item hangs past the line's end: it decides neither whether the item
// fits on the line, nor where the line's items are centred, nor how wide a row sized by its content is.
TEST(FlexLayout, TheHangingEndOfALinesLastItemLiesPastTheLine) {
    struct Case {
        const char* name;
        float room;
        JustifyContent justify;
        bool auto_width;
        std::vector<HangingWord> words;
        const char* expected;
    };
    const Case cases[] = {
        {"fits once the last space hangs", 95, JustifyContent::Start, false, {{50, 5}, {50, 5}},
         "column 0 0 95x10\n  row 0 0 95x10\n    w 0 0 50x10\n    w 50 0 50x10\n"},
        {"too wide even without its space", 94, JustifyContent::Start, false, {{50, 5}, {50, 5}},
         "column 0 0 94x20\n  row 0 0 94x20\n    w 0 0 50x10\n    w 0 10 50x10\n"},
        {"centred without its space", 100, JustifyContent::Center, false, {{50, 10}},
         "column 0 0 100x10\n  row 0 0 100x10\n    w 30 0 50x10\n"},
        {"a row as wide as its words less the last space", 200, JustifyContent::Start, true, {{50, 10}, {50, 10}},
         "column 0 0 200x10\n  row 0 0 90x10\n    w 0 0 50x10\n    w 50 0 50x10\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Builder b;
        b.tree.set_measure_function(measure_hanging_word);
        std::vector<HangingWord> words = c.words;
        Style row;
        row.flex_wrap = FlexWrap::Wrap;
        row.justify_content = c.justify;
        row.align_items = AlignItems::Start;
        std::vector<NodeId> leaves;
        for (HangingWord& word : words) {
            NodeId leaf = b.tree.new_leaf(Style{}, &word);
            b.tree.set_label(leaf, "w");
            leaves.push_back(leaf);
        }
        Style column;
        column.width = Dimension::px(c.room);
        column.flex_direction = FlexDirection::Column;
        column.align_items = c.auto_width ? AlignItems::Start : AlignItems::Stretch;
        NodeId root = b.box("column", column, {b.box("row", row, leaves)});
        b.tree.compute_layout(root, AvailableSpace::definite(c.room), AvailableSpace::max_content());
        EXPECT_EQ(b.tree.dump(root), c.expected);
    }
}

}  // namespace
}  // namespace platform::layout
