/*
 * Checks how a markdown table and a list become plain display text, and how both results are
 * cached. Cell markup is stripped before the grid is measured, and asking the cache again with
 * equal content must return the very same entry. The cache tests compare the returned handles, so
 * a rebuilt result with equal text would fail them.
 */
#include "conversation/table_grid.hpp"

#include <gtest/gtest.h>

#include "conversation/list_text.hpp"
#include "styled_dump.hpp"

namespace vantorel::conversation {
namespace {

TEST(RenderTableSegment, Grids) {
    struct Case {
        const char* name;
        std::vector<std::string> header;
        std::vector<std::vector<std::string>> rows;
        std::string expected;
    };
    // A column is at least three characters wide, so a one-letter first column gives four rule
    // dashes before the ┼: three for the cell and one for the space after it.
    const std::vector<Case> cases = {
        {"short cells take the least width", {"a", "b"}, {{"x", "y"}}, "a   │ b  \n────┼────\nx   │ y  "},
        {"no rows", {"a", "b"}, {}, "a   │ b  \n────┼────"},
        {"wide cell sets the column", {"long header"}, {{"x"}}, "long header\n───────────\nx          "},
        {"CJK counts one per character", {"名前", "v"}, {{"東京都", "1"}}, "名前  │ v  \n────┼────\n東京都 │ 1  "},
        {"markup leaves the grid", {"**hi**", "`c`"}, {{"[l](https://a.io)", "#h"}}, "hi  │ c  \n────┼────\nl   │ h  "},
        {"row wider than the header", {"a"}, {{"1", "2"}}, "a  \n────┼────\n1   │ 2  "},
        {"row narrower than the header", {"a", "b"}, {{"1"}}, "a   │ b  \n────┼────\n1   │    "},
    };
    for (const Case& c : cases) EXPECT_EQ(render_table_segment(c.header, c.rows), c.expected) << c.name;
}

TEST(CachedTable, AlignmentsShareOneEntry) {
    TableCache cache(kTableSweepThreshold);
    segment::Table left{{"a", "see b.io"}, {ColumnAlign::Left, ColumnAlign::Left}, {{"1", "2"}}};
    segment::Table right = left;
    // Different alignments must find the first entry again. The grid text cannot depend on them,
    // since render_table_segment takes just the header and the rows.
    right.alignments = {ColumnAlign::Right, ColumnAlign::Center};
    const auto first = cached_table(cache, left);
    EXPECT_EQ(cached_table(cache, right), first);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(first->grid_text, render_table_segment(left.header, left.rows));
    ASSERT_EQ(first->styled.links.size(), 1u);
    EXPECT_EQ(first->styled.links[0].url, "https://b.io");
    segment::Table other = left;
    other.rows[0][0] = "3";
    EXPECT_NE(cached_table(cache, other), first);
}

TEST(ListDisplayText, ItemsAtTheirLevelsWithRunsAndLinksMoved) {
    const std::vector<ListItem> items = {
        {"•", 0, "**done**"},
        {"1.", 1, "[l](https://a.io)"},
        {"•", 2, "see b.com"},
    };
    // Offsets count bytes: • takes three, so after its space "done" starts at 4 and ends at 8. A
    // line feed, two spaces of indent and "1. " then put "l" at 14.
    EXPECT_EQ(testing::dump(list_display_text(items)),
              "\"• done\\n  1. l\\n    • see b.com\" [4,8) w700 [14,15) c14 "
              "link[14,15)=https://a.io link[28,33)=https://b.com");

    StyledTextCache cache(kStyledTextSweepThreshold);
    const auto cached = cached_list(cache, items);
    EXPECT_EQ(*cached, list_display_text(items));
    EXPECT_EQ(cached_list(cache, items), cached);
}

}  // namespace
}  // namespace vantorel::conversation
