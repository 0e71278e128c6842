/*
 * Table-driven checks of parse_blocks and split_table_row. A case's text is parsed into Segments,
 * dump turns that list into strings, and these are compared with the expected ones, so kind,
 * content and order are all pinned. The tests share no state and can run in any order.
 */
#include "conversation/block_parser.hpp"

#include <gtest/gtest.h>

#include "segment_dump.hpp"

namespace vantorel::conversation {
namespace {

using testing::dump;

struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> expected;
};

// The output vector is new for each case, so no segments carry over. EXPECT_EQ lets the later
// cases run after a failure, and the streamed name tells which one broke.
void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::vector<Segment> out;
        parse_blocks(c.text, out);
        EXPECT_EQ(dump(out), c.expected) << c.name;
    }
}

// An unclosed fence runs to the end of the text, but a fence opened on the last line gives no
// segment, whereas an opened and closed empty one gives an empty Code.
TEST(ParseBlocks, ParagraphsAndFences) {
    run({
        {"blank line stays inside a paragraph", "p1\n\np2", {"Text \"p1\\n\\np2\""}},
        {"leading line feeds go, indentation stays", "\n\n  p\n\n", {"Text \"  p\""}},
        {"fence with a language word", "a\n```rust\n  x\ny\n```\nb", {"Text \"a\"", "Code \"  x\\ny\"", "Text \"b\""}},
        {"empty fence", "```\n```", {"Code \"\""}},
        {"fence opened at the end", "text\n```", {"Text \"text\""}},
        {"unclosed fence keeps lines that look like blocks", "```\n- a\n| b |\n🔧 c", {"Code \"- a\\n| b |\\n🔧 c\""}},
        {"indented fence line", "  ```\nx\n  ````", {"Code \"x\""}},
        {"CR LF", "a\r\n```\r\nx\r\n```\r\n", {"Text \"a\"", "Code \"x\""}},
        {"lone CR stays in its line", "a\rb", {"Text \"a\\rb\""}},
    });
}

// A pipe line becomes a header just when a valid dash line follows; otherwise both stay text.
// Columns are not evened out: "a | b" over "---" gives two header cells but one alignment, and
// rows may be shorter or longer than the header.
TEST(ParseBlocks, Tables) {
    run({
        {"alignments and rows", "| h1 | h2 | h3 |\n|:---|:---:|---:|\n| a | b | c |\n| d | e | f |\nplain",
         {"Table [h1|h2|h3] align=LCR [a|b|c] [d|e|f]", "Text \"plain\""}},
        {"dash line without pipes", "a | b\n---", {"Table [a|b] align=L"}},
        {"pipe line before ordinary text", "a | b\nplain", {"Text \"a | b\\nplain\""}},
        {"a cell of only a colon", "a | b\n|:|---|", {"Text \"a | b\\n|:|---|\""}},
        {"an empty middle cell", "a | b | c\n|---||---|", {"Text \"a | b | c\\n|---||---|\""}},
        {"a cell with other characters", "a | b\n|--x|---|", {"Text \"a | b\\n|--x|---|\""}},
        {"ragged rows stay as they are", "|a|b|\n|-|-|\n|1|\n|1|2|3|", {"Table [a|b] align=LL [1] [1|2|3]"}},
        {"a fence line ends the table", "|a|\n|-|\n|x|\n```|\ncode\n```", {"Table [a] align=L [x]", "Code \"code\""}},
        {"header only", "x|y\n:-: | -:", {"Table [x|y] align=CR"}},
        {"pipe line at the end", "a | b", {"Text \"a | b\""}},
    });
}

// A quote line loses one > and at most one space after it, so ">> three" leaves "> three" and ">
// x" leaves two spaces.
TEST(ParseBlocks, Quotes) {
    run({
        {"nested marker keeps one >", "> one\n>\n>> three", {"Quote \"one\\n\\n> three\""}},
        {"blank line ends a quote", "> a\n\n> b", {"Quote \"a\"", "Quote \"b\""}},
        {"only one space removed", ">   x", {"Quote \"  x\""}},
        {"indented quote", "  > x\ntext", {"Quote \"x\"", "Text \"text\""}},
    });
}

// A level is one tab or two spaces, rounded down: three spaces give level 1. A number keeps its
// digits as written ("01."), takes a dot in place of a parenthesis, and may have two digits but
// not three.
TEST(ParseBlocks, Lists) {
    run({
        {"levels by spaces", "- a\n  - b\n    - c", {"List {0 • \"a\"} {1 • \"b\"} {2 • \"c\"}"}},
        {"levels by tabs, three spaces", "\t- a\n\t\t* b\n   + c", {"List {1 • \"a\"} {2 • \"b\"} {1 • \"c\"}"}},
        {"numbered with dot and parenthesis", "1. one\n2) two\n01. z", {"List {0 1. \"one\"} {0 2. \"two\"} {0 01. \"z\"}"}},
        {"bullet glyph", "• dot", {"List {0 • \"dot\"}"}},
        {"three digits", "123. no", {"Text \"123. no\""}},
        {"marker with nothing after it", "- \nx", {"Text \"- \\nx\""}},
        {"two asterisks are no bullet", "**bold** start", {"Text \"**bold** start\""}},
        {"blank line splits lists", "- a\n\n- b", {"List {0 • \"a\"}", "List {0 • \"b\"}"}},
        {"paragraph ends a list", "- a\ntext", {"List {0 • \"a\"}", "Text \"text\""}},
    });
}

// The alert marker is the warning sign plus its variation selector; the bare sign is ordinary
// text. Such a line ends the paragraph before it, and the text after it starts a new one.
TEST(ParseBlocks, ToolOutputAndAlertLines) {
    run({
        {"tool line then output line", "🔧 a\n↳ result", {"Tool \"a\"", "ToolOutput \"result\""}},
        {"tool line with blank name", "  🔧    ", {"Tool \"\""}},
        {"alert with variation selector", "⚠️ careful", {"Alert \"careful\""}},
        {"warning sign without variation selector", "⚠ careful", {"Text \"⚠ careful\""}},
        {"lines flush the paragraph", "p\n🔧 t\nq", {"Text \"p\"", "Tool \"t\"", "Text \"q\""}},
    });
}

// The line is trimmed, then loses one pipe at each end before it is split: " |x||y| " becomes
// "x||y" and gives x, an empty cell and y. The result has at least one cell, even for an empty
// line.
TEST(SplitTableRow, Cells) {
    struct RowCase {
        std::string line;
        std::vector<std::string> cells;
    };
    const std::vector<RowCase> cases = {
        {"", {""}},
        {"   ", {""}},
        {"|", {""}},
        {"||", {""}},
        {"| a | b |", {"a", "b"}},
        {"a|b", {"a", "b"}},
        {" |x||y| ", {"x", "", "y"}},
        {"|| a", {"", "a"}},
    };
    for (const RowCase& c : cases) EXPECT_EQ(split_table_row(c.line), c.cells) << '"' << c.line << '"';
}

}  // namespace
}  // namespace vantorel::conversation
