/*
 * Checks the readers that turn git's diff output into data for display. parse_numstat and
 * parse_numstat_z give the added and removed counts of each file, from lines or from NUL-ended
 * records. parse_diff_lines strips a patch down to classified lines, and pair_diff_lines takes
 * such lines and lays them out as left and right cells. path_basename stands apart and shortens a
 * path to its last component. Most tests are tables whose case name is printed when a row fails.
 */
#include "vantorel_core/text/diff.hpp"

#include <gtest/gtest.h>

namespace vantorel_core {
namespace {

TEST(ParseNumstat, ReadsEachLineByTheTabRules) {
    struct Case {
        const char* name;
        std::string output;
        std::vector<NumstatEntry> expected;
    };
    // A count is read as a whole 32-bit number or becomes 0, and the entry is kept either way:
    // 4294967295 still fits, one more gives 0, and so does a leading space, while a leading plus
    // is accepted. The path is what follows the second tab, further tabs included. It is trimmed
    // of Unicode white space, and a line whose path is missing or blank gives no entry.
    const Case cases[] = {
        {"plain", "12\t3\tsrc/main.rs\n", {{"src/main.rs", 12, 3}}},
        {"binary counts", "-\t-\tlogo.png\n", {{"logo.png", 0, 0}}},
        {"no path piece", "5\t1\n", {}},
        {"blank path", "5\t1\t   \n", {}},
        {"path keeps tabs", "5\t1\ta\tb\n", {{"a\tb", 5, 1}}},
        {"count with a space", " 5\t1\tx\n", {{"x", 0, 1}}},
        {"plus sign", "+7\t+0\tx\n", {{"x", 7, 0}}},
        {"overflow", "4294967296\t4294967295\tx\n", {{"x", 0, 4294967295u}}},
        {"empty count", "\t2\tx", {{"x", 0, 2}}},
        {"path trimmed", "1\t1\t  a b \u00A0\n", {{"a b", 1, 1}}},
        {"rename form", "1\t2\tsrc/{a => b}.rs\n", {{"src/{a => b}.rs", 1, 2}}},
        {"crlf", "1\t2\ta\r\n3\t4\tb\r\n", {{"a", 1, 2}, {"b", 3, 4}}},
        {"no final lf", "1\t2\ta\n3\t4\tb", {{"a", 1, 2}, {"b", 3, 4}}},
        {"empty", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_numstat(c.output), c.expected) << c.name;
}

TEST(ParseNumstatZ, ReadsNulEndedRecordsByteForByte) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string output;
        std::vector<NumstatEntry> expected;
    };
    // The s suffix keeps the NUL bytes, where a plain literal would end at the first one. Some
    // literals are split after \0 because a digit right behind it would be read as part of an
    // octal escape. An empty path after the second tab announces a rename: the old and the new
    // name follow as two more NUL-ended pieces, and the entry is filed under the new one. A record
    // that ends before its last NUL is dropped, and paths are not trimmed here.
    const Case cases[] = {
        {"plain", "12\t3\tsrc/main.rs\0"s, {{"src/main.rs", 12, 3}}},
        {"two records", "1\t0\ta\0" "0\t2\tb\0"s, {{"a", 1, 0}, {"b", 0, 2}}},
        {"binary counts", "-\t-\tlogo.png\0"s, {{"logo.png", 0, 0}}},
        {"hangul and a space", "1\t0\t한글 파일.txt\0"s, {{"한글 파일.txt", 1, 0}}},
        {"tab, quote, newline and spaces kept", "1\t1\t a\tb\"c\nd \0"s, {{" a\tb\"c\nd ", 1, 1}}},
        {"bytes that are no UTF-8", "1\t1\t\xff\xfe.bin\0"s, {{"\xff\xfe.bin", 1, 1}}},
        {"rename", "1\t1\t\0old name.txt\0new name.txt\0"s, {{"new name.txt", 1, 1, "old name.txt"}}},
        {"rename then plain", "0\t0\t\0a\0b\0" "3\t4\tc\0"s, {{"b", 0, 0, "a"}, {"c", 3, 4}}},
        {"rename cut short", "0\t0\t\0a\0"s, {}},
        {"record without its NUL", "1\t2\ta"s, {}},
        {"no tabs", "garbage\0" "1\t2\tx\0"s, {{"x", 1, 2}}},
        {"empty", ""s, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_numstat_z(c.output), c.expected) << c.name;
}

TEST(ParseDiffLines, ClassifiesAWholeFileDiff) {
    // The hunk's counts fit its lines exactly. Three context lines, the empty one among them, and
    // two removed ones make 5 old lines; the same three and three added ones make 6 new lines. The
    // backslash line belongs to neither side. The "Binary files" line therefore comes after the
    // hunk has ended and is still kept, as context. A carriage return is dropped at the end of a
    // line but kept inside it.
    const std::string diff =
        "diff --git a/src/main.rs b/src/main.rs\n"
        "index 83db48f..bf269f4 100644\n"
        "--- a/src/main.rs\n"
        "+++ b/src/main.rs\n"
        "@@ -1,5 +1,6 @@ fn main\n"
        " let x = 1;\n"
        "-let y = 2;\n"
        "+let y = 3;\n"
        "\n"
        "+\n"
        "-\r\n"
        "\\ No newline at end of file\n"
        "+keep\rcr\n"
        " last\n"
        "Binary files a/x and b/x differ\n";
    const std::vector<DiffLine> expected = {
        {"@@ -1,5 +1,6 @@ fn main", DiffLineKind::HunkHeader},
        {"let x = 1;", DiffLineKind::Context},
        {"let y = 2;", DiffLineKind::Removed},
        {"let y = 3;", DiffLineKind::Added},
        {"", DiffLineKind::Context},
        {"", DiffLineKind::Added},
        {"", DiffLineKind::Removed},
        {"\\ No newline at end of file", DiffLineKind::Context},
        {"keep\rcr", DiffLineKind::Added},
        {"last", DiffLineKind::Context},
        {"Binary files a/x and b/x differ", DiffLineKind::Context},
    };
    EXPECT_EQ(parse_diff_lines(diff), expected);
}

// Inside a hunk a line that looks like a file header is content; between files it is a header.
TEST(ParseDiffLines, ReadsHeaderLookalikesInsideAHunkAsContent) {
    struct Case {
        const char* name;
        std::string line;
        DiffLine expected;
    };
    // In a hunk just the first character is the marker, and the rest is text whatever it looks
    // like: "----" is a removed "---".
    const std::vector<Case> cases = {
        {"removed front matter rule", "----", {"---", DiffLineKind::Removed}},
        {"removed SQL comment", "--- a SQL comment", {"-- a SQL comment", DiffLineKind::Removed}},
        {"added increment", "+++counter", {"++counter", DiffLineKind::Added}},
        {"added plus line", "++++", {"+++", DiffLineKind::Added}},
        {"removed diff word", "-diff --git a b", {"diff --git a b", DiffLineKind::Removed}},
        {"added index word", "+index 1..2", {"index 1..2", DiffLineKind::Added}},
        {"context rename word", " rename from x", {"rename from x", DiffLineKind::Context}},
    };
    for (const Case& c : cases) {
        // The lookalike stands first in each file's hunk, before one context line; the header's counts
        // hold both lines, so the second file's headers follow the first hunk's end.
        const int old_lines = c.expected.kind == DiffLineKind::Added ? 1 : 2;
        // A removed line counts on the old side, an added one on the new side and a context line
        // on both. With the "ctx" line this gives -1,2 +1,1 for a removed lookalike, -1,1 +1,2 for
        // an added one and -1,2 +1,2 for context.
        const int new_lines = c.expected.kind == DiffLineKind::Removed ? 1 : 2;
        const std::string hunk_header = "@@ -1," + std::to_string(old_lines) + " +1," + std::to_string(new_lines) + " @@";
        const std::string file_diff = "--- a/f\n+++ b/f\n" + hunk_header + "\n" + c.line + "\n ctx\n";
        const std::string diff = "diff --git a/f b/f\nindex 1..2 100644\n" + file_diff + "diff --git a/g b/g\n" + file_diff;
        const DiffLine header{hunk_header, DiffLineKind::HunkHeader};
        const DiffLine context{"ctx", DiffLineKind::Context};
        // If the first hunk were left open too long, the second file's "--- a/f" would appear here
        // as a removed line; if it closed too early, the lookalike would be missing.
        EXPECT_EQ(parse_diff_lines(diff), (std::vector<DiffLine>{header, c.expected, context, header, c.expected, context}))
            << c.name;
    }
}

TEST(ParseDiffLines, AHunkEndsWhenItsCountsAreSpent) {
    // After the hunk's one removed and one added line, the "--- b" line is the next file's header.
    const std::string diff = "@@ -1 +1 @@\n-x\n+y\ndiff --git a/b b/b\n--- a/b\n+++ b/b\n@@ -0,0 +1,2 @@\n+---\n+++\n";
    // A count left out of a hunk header means one line, so "-1 +1" is used up by x and y. The
    // second hunk promises no old and two new lines, which makes "+---" and "+++" added text, not
    // headers.
    const std::vector<DiffLine> expected = {
        {"@@ -1 +1 @@", DiffLineKind::HunkHeader}, {"x", DiffLineKind::Removed},   {"y", DiffLineKind::Added},
        {"@@ -0,0 +1,2 @@", DiffLineKind::HunkHeader}, {"---", DiffLineKind::Added}, {"++", DiffLineKind::Added},
    };
    EXPECT_EQ(parse_diff_lines(diff), expected);
}

// No hunk is open here, so these lines are taken as file headers and leave no trace in the result.
TEST(ParseDiffLines, DropsEveryHeaderPrefix) {
    const std::string diff =
        "new file mode 100644\ndeleted file mode 100644\nrename from a\nrename to b\nsimilarity index 90%\n";
    EXPECT_TRUE(parse_diff_lines(diff).empty());
    EXPECT_TRUE(parse_diff_lines("").empty());
}

// Builds a row of a changed run. A side given as nullopt stays an empty cell and is not flagged as
// changed, as for a removed line with no added partner.
DiffRow change(std::optional<std::string> left, std::optional<std::string> right) {
    DiffRow row;
    row.left_changed = left.has_value();
    row.right_changed = right.has_value();
    row.left = std::move(left);
    row.right = std::move(right);
    return row;
}
// An unchanged line shows the same text on both sides, with neither side flagged.
DiffRow context(const std::string& text) {
    DiffRow row;
    row.left = text;
    row.right = text;
    return row;
}
// A hunk header has a field of its own, so left and right stay unset.
DiffRow header(const std::string& text) {
    DiffRow row;
    row.header = text;
    return row;
}

TEST(PairDiffLines, PairsRunsByPosition) {
    using K = DiffLineKind;
    struct Case {
        const char* name;
        std::vector<DiffLine> lines;
        std::vector<DiffRow> expected;
    };
    // Removed and added lines collect in a run until a context line, a header or the end of the
    // input. The first removed line then shares a row with the first added one, the second with
    // the second, and the longer side goes on alone. For removed a and b with added c the rows are
    // a|c and b|nothing. A header keeps the lines before it from pairing with those after it.
    const Case cases[] = {
        {"longer removed run",
         {{"a", K::Removed}, {"b", K::Removed}, {"c", K::Added}, {"d", K::Context}},
         {change("a", "c"), change("b", std::nullopt), context("d")}},
        {"run at the end is flushed",
         {{"x", K::Context}, {"a", K::Removed}},
         {context("x"), change("a", std::nullopt)}},
        {"header ends a run",
         {{"a", K::Removed}, {"@@ h", K::HunkHeader}, {"b", K::Added}},
         {change("a", std::nullopt), header("@@ h"), change(std::nullopt, "b")}},
        {"order inside a run does not matter", {{"a", K::Added}, {"b", K::Removed}}, {change("b", "a")}},
        {"longer added run",
         {{"a", K::Removed}, {"b", K::Added}, {"c", K::Added}},
         {change("a", "b"), change(std::nullopt, "c")}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pair_diff_lines(c.lines), c.expected) << c.name;
}

TEST(PathBasename, TakesTheLastComponent) {
    // Both slashes separate on every platform, also mixed in one path, and trailing ones are
    // ignored. A path of nothing but separators has no component to return and comes back
    // unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\work\\proj\\", "proj"},
        {"/home/u/proj", "proj"},
        {"proj", "proj"},
        {"src/lib/", "lib"},
        {"/", "/"},
        {"", ""},
        {"a/b\\c", "c"},
        {"\\\\//", "\\\\//"},
        {"한글/폴더", "폴더"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(path_basename(path), expected) << path;
}

}  // namespace
}  // namespace vantorel_core
