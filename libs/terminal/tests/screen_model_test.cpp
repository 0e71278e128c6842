#include "terminal/screen_model.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen_model_testing.hpp"

namespace terminal {
namespace {

constexpr std::uint16_t rows = 14;
constexpr std::uint16_t cols = 80;

// "L0\r\n" … for `count` lines: with 14 rows, every line past the 13th scrolls one row off.
std::string numbered_lines(int count, int first = 0) {
    std::string out;
    for (int i = first; i < first + count; ++i)
        out += "L" + std::to_string(i) + "\r\n";
    return out;
}

TerminalCell cell(std::string text, TerminalColor fg = {}, TerminalColor bg = {}, bool bold = false,
                  bool inverse = false, bool wide_continuation = false) {
    return TerminalCell{std::move(text), fg, bg, bold, inverse, wide_continuation};
}

struct ExpectedCell {
    std::uint16_t row;
    std::uint16_t col;
    TerminalCell cell;
};

struct CellCase {
    const char* name;
    std::string bytes;
    std::vector<ExpectedCell> cells;
    std::string row0_text;
};

// Every case is fed whole, split in two at every byte offset, and one byte at a time (reported as split
// "at" the length + 1): escape sequences and UTF-8 characters cut anywhere must decode the same,
// because the reader hands over chunks exactly as read.
void for_every_split(const std::string& bytes, const std::function<void(const ScreenModel&, std::size_t)>& check) {
    for (std::size_t split = 0; split <= bytes.size(); ++split) {
        ScreenModel model(rows, cols);
        model.feed(std::string_view(bytes).substr(0, split));
        model.feed(std::string_view(bytes).substr(split));
        check(model, split);
    }
    ScreenModel model(rows, cols);
    for (char byte : bytes)
        model.feed(std::string_view(&byte, 1));
    check(model, bytes.size() + 1);
}

TEST(ScreenModelTest, CellsKeepTextColoursAndFlagsAcrossChunkSplits) {
    const auto red = TerminalColor::indexed(196);
    const std::vector<CellCase> cases = {
        {"bold red on palette index 196", "\x1b[1;38;5;196mX\x1b[0mY",
         {{0, 0, cell("X", red, {}, true)}, {0, 1, cell("Y")}}, "XY"},
        {"24-bit foreground and background", "\x1b[38;2;10;20;30;48;2;200;100;50mZ",
         {{0, 0, cell("Z", TerminalColor::rgb(10, 20, 30), TerminalColor::rgb(200, 100, 50))}}, "Z"},
        {"basic colours are palette entries", "\x1b[31;42mA\x1b[39mB\x1b[49mC",
         {{0, 0, cell("A", TerminalColor::indexed(1), TerminalColor::indexed(2))},
          {0, 1, cell("B", {}, TerminalColor::indexed(2))},
          {0, 2, cell("C")}},
         "ABC"},
        {"italic and underline are carried by neither flag", "\x1b[3mI\x1b[23;4mU\x1b[0m",
         {{0, 0, cell("I")}, {0, 1, cell("U")}}, "IU"},
        {"inverse", "\x1b[7mR\x1b[27mS", {{0, 0, cell("R", {}, {}, false, true)}, {0, 1, cell("S")}}, "RS"},
        {"combining marks stay with their character", "e\xcc\x81x",
         {{0, 0, cell("e\xcc\x81")}, {0, 1, cell("x")}}, "e\xcc\x81x"},
        {"wide characters cover the next column", "\xec\x95\x88\xeb\x85\x95!",
         {{0, 0, cell("\xec\x95\x88")},
          {0, 1, cell(" ", {}, {}, false, false, true)},
          {0, 2, cell("\xeb\x85\x95")},
          {0, 3, cell(" ", {}, {}, false, false, true)},
          {0, 4, cell("!")}},
         "\xec\x95\x88\xeb\x85\x95!"},
        {"cursor moves and erases", "abcdef\x1b[3D\x1b[K\x1b[2;5Hq",
         {{0, 2, cell("c")}, {0, 3, cell(" ")}, {1, 4, cell("q")}}, "abc"},
        {"tabs and carriage returns", "ab\tc\rZ", {{0, 0, cell("Z")}, {0, 8, cell("c")}}, "Zb      c"},
        {"four-byte characters after plain text", "ok \xf0\x9f\x98\x80.", {{0, 0, cell("o")}}, "ok \xf0\x9f\x98\x80."},
        {"a cut character that never completes", "a\xe3\x80z", {{0, 0, cell("a")}}, "a\xef\xbf\xbdz"},
        {"trailing white space is not part of a row's text", "tail \xe3\x80\x80  ", {}, "tail"},
    };
    for (const auto& c : cases) {
        for_every_split(c.bytes, [&](const ScreenModel& model, std::size_t split) {
            const auto snapshot = model.snapshot();
            for (const auto& expected : c.cells)
                EXPECT_EQ(snapshot.at(expected.row, expected.col), expected.cell)
                    << c.name << ", split at " << split << ", cell " << expected.row << "," << expected.col;
            EXPECT_EQ(model.row_text(0), c.row0_text) << c.name << ", split at " << split;
        });
    }
}

TEST(ScreenModelTest, SnapshotHasEveryCellWithText) {
    for (const std::string& bytes : {std::string(), numbered_lines(40), std::string("\x1b[?1049h\x1b[5;5Hx")}) {
        ScreenModel model(rows, cols);
        model.feed(bytes);
        const auto snapshot = model.snapshot();
        EXPECT_EQ(snapshot.rows, rows);
        EXPECT_EQ(snapshot.cols, cols);
        ASSERT_EQ(snapshot.cells.size(), 1120u);
        for (const auto& c : snapshot.cells)
            EXPECT_FALSE(c.text.empty());
    }
}

TEST(ScreenModelTest, CursorIsOnTheLiveScreenWhateverTheOffset) {
    ScreenModel model(rows, cols);
    model.feed(numbered_lines(30) + "abc");
    model.set_scrollback(5);
    const auto snapshot = model.snapshot();
    EXPECT_EQ(snapshot.cursor, (TerminalCursor{13, 3}));
}

TEST(ScreenModelTest, ScrollbackCountsRowsThatLeftTheTopUpToTheCap) {
    struct Case {
        int lines;
        std::size_t held;
        std::string oldest;  // first of scrollback_lines()
    };
    const std::vector<Case> cases = {
        {0, 0, ""},
        {13, 0, "L0"},
        {14, 1, "L0"},
        {20, 7, "L0"},
        {10013, 10000, "L0"},
        {10020, 10000, "L7"},
    };
    for (const auto& c : cases) {
        ScreenModel model(rows, cols);
        model.feed(numbered_lines(c.lines));
        EXPECT_EQ(model.scrollback_rows(), c.held) << c.lines << " lines";
        const auto lines = model.scrollback_lines();
        ASSERT_EQ(lines.size(), c.held + rows) << c.lines << " lines";
        EXPECT_EQ(lines.front(), c.oldest) << c.lines << " lines";
        if (c.lines >= rows) {
            EXPECT_EQ(lines[c.held + 12], "L" + std::to_string(c.lines - 1)) << c.lines << " lines";
        }
    }
}

TEST(ScreenModelTest, ViewOffsetRules) {
    struct Case {
        const char* name;
        int lines;  // 33 lines leave 20 scrollback rows, 13 or fewer leave none
        std::size_t start;
        std::function<void(ScreenModel&)> operation;
        std::size_t expected;
    };
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    constexpr auto least = std::numeric_limits<std::int64_t>::min();
    const std::vector<Case> cases = {
        {"set_scrollback beyond the rows held", 33, 0, [](ScreenModel& m) { m.set_scrollback(50); }, 20},
        {"set_scrollback within", 33, 0, [](ScreenModel& m) { m.set_scrollback(7); }, 7},
        {"scroll_by down past the live screen", 33, 3, [](ScreenModel& m) { m.scroll_by(-5); }, 0},
        {"scroll_by up without scrollback", 5, 0, [](ScreenModel& m) { m.scroll_by(5); }, 0},
        {"scroll_by up", 33, 3, [](ScreenModel& m) { m.scroll_by(5); }, 8},
        {"scroll_by up past the oldest row", 33, 3, [](ScreenModel& m) { m.scroll_by(100); }, 20},
        {"scroll_by the largest step", 33, 5, [&](ScreenModel& m) { m.scroll_by(most); }, 20},
        {"scroll_by the most negative step", 33, 5, [&](ScreenModel& m) { m.scroll_by(least); }, 0},
        {"scroll_to_bottom", 33, 12, [](ScreenModel& m) { m.scroll_to_bottom(); }, 0},
        {"new output keeps the offset", 33, 4, [](ScreenModel& m) { m.feed(numbered_lines(3, 100)); }, 4},
    };
    for (const auto& c : cases) {
        ScreenModel model(rows, cols);
        model.feed(numbered_lines(c.lines));
        model.set_scrollback(c.start);
        ASSERT_EQ(model.view_offset(), c.start) << c.name;
        c.operation(model);
        EXPECT_EQ(model.view_offset(), c.expected) << c.name;
    }
}

TEST(ScreenModelTest, SnapshotAtAnOffsetShowsScrollbackRowsThenLiveRows) {
    ScreenModel model(rows, cols);
    model.feed(numbered_lines(33));  // L0..L19 scrolled off, L20..L32 live, row 13 empty
    struct Case {
        std::size_t offset;
        std::vector<std::string> visible;
    };
    auto lines = [](int first, int count) {
        std::vector<std::string> out;
        for (int i = first; i < first + count; ++i)
            out.push_back("L" + std::to_string(i));
        return out;
    };
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Case> cases = {
        {0, join(lines(20, 13), {""})},
        {3, join(lines(17, 3), lines(20, 11))},
        {14, lines(6, 14)},
        {20, lines(0, 14)},
    };
    for (const auto& c : cases) {
        model.set_scrollback(c.offset);
        const auto snapshot = model.snapshot();
        ASSERT_EQ(snapshot.cells.size(), std::size_t{rows} * cols);
        for (std::uint16_t r = 0; r < rows; ++r) {
            EXPECT_EQ(model.row_text(r), c.visible[r]) << "offset " << c.offset << ", row " << r;
            std::string from_cells;
            for (std::uint16_t col = 0; col < cols; ++col)
                from_cells += snapshot.at(r, col).text;
            EXPECT_EQ(from_cells.substr(0, c.visible[r].size()), c.visible[r]) << "offset " << c.offset;
        }
    }
}

TEST(ScreenModelTest, ScrolledOffRowsReadBackAsTheyWereShown) {
    // A row with colours, flags, a combining mark, wide characters and trailing coloured blanks: the
    // same cells must come back from the scrollback as the live screen gave.
    const std::string row = "\x1b[1;38;5;196mred\x1b[0m \x1b[7;38;2;1;2;3minv\x1b[0m e\xcc\x81 "
                            "\xec\x95\x88\xeb\x85\x95 \x1b[44m  \x1b[0m";
    ScreenModel model(rows, cols);
    model.feed(row);
    const auto live = model.snapshot();
    model.feed("\r\n" + numbered_lines(13));
    ASSERT_EQ(model.scrollback_rows(), 1u);
    model.set_scrollback(1);
    const auto scrolled = model.snapshot();
    for (std::uint16_t col = 0; col < cols; ++col)
        EXPECT_EQ(scrolled.at(0, col), live.at(0, col)) << "column " << col;
    EXPECT_EQ(model.row_text(0), "red inv e\xcc\x81 \xec\x95\x88\xeb\x85\x95");
}

TEST(ScreenModelTest, ScrollbackLinesOldestFirstAndOffsetRestored) {
    ScreenModel fresh(rows, cols);
    const auto empty = fresh.scrollback_lines();
    ASSERT_EQ(empty.size(), rows);
    for (const auto& line : empty)
        EXPECT_EQ(line, "");

    ScreenModel model(rows, cols);
    model.feed("first   \r\n" + numbered_lines(20) + "last   ");
    model.set_scrollback(5);
    const auto lines = model.scrollback_lines();
    EXPECT_EQ(model.view_offset(), 5u);
    ASSERT_EQ(lines.size(), 8u + rows);
    EXPECT_EQ(lines[0], "first");
    EXPECT_EQ(lines[1], "L0");
    EXPECT_EQ(lines[7], "L6");
    EXPECT_EQ(lines[8], "L7");
    EXPECT_EQ(lines.back(), "last");
}

// Stored rows are handed over in place unless they hold wide-character halves; either way a line reads as
// the screen showed it.
TEST(ScreenModelTest, EachLineReadsAsTheScreenShowedItWithOrWithoutWideCharacters) {
    ScreenModel model(rows, cols);
    const std::vector<std::string> shown = {"\xec\x95\x88\xeb\x85\x95 wide", "plain text", "e\xcc\x81 combined",
                                            "\xe4\xb8\xad"};
    std::string output;
    for (const std::string& line : shown) output += line + "   \r\n";
    model.feed(output + numbered_lines(20));
    std::vector<std::string> visited;
    const std::uint16_t screen_rows = model.for_each_line([&](std::string_view line) { visited.emplace_back(line); });
    EXPECT_EQ(screen_rows, rows);
    ASSERT_GE(visited.size(), shown.size() + rows);
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(visited[i], shown[i]) << i;
    EXPECT_EQ(visited, model.scrollback_lines());
}

TEST(ScreenModelTest, AlternateScreenHasNoScrollbackAndKeepsTheMainOffset) {
    ScreenModel model(rows, cols);
    model.feed(numbered_lines(33));
    model.set_scrollback(5);

    model.feed("\x1b[?1049h\x1b[H\x1b[2Jfull screen" + numbered_lines(30, 500));
    EXPECT_TRUE(model.alternate_screen());
    EXPECT_EQ(model.view_offset(), 0u);
    EXPECT_EQ(model.scrollback_rows(), 0u);
    model.scroll_by(3);
    model.set_scrollback(10);
    EXPECT_EQ(model.view_offset(), 0u);
    const auto lines = model.scrollback_lines();
    ASSERT_EQ(lines.size(), rows);
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(lines[12], "L529");

    model.feed("\x1b[?1049l");
    EXPECT_FALSE(model.alternate_screen());
    EXPECT_EQ(model.scrollback_rows(), 20u);  // nothing the alternate screen scrolled was kept
    EXPECT_EQ(model.view_offset(), 5u);
    EXPECT_EQ(model.row_text(0), "L15");
}

TEST(ScreenModelTest, QueriesGetNoReplyAndLeaveTheScreenAlone) {
    ScreenModel model(rows, cols);
    model.feed("a\x1b[6n\x1b[c\x1b]10;?\x07" "b");
    EXPECT_EQ(model.row_text(0), "ab");
}

TEST(ScreenModelTest, AFailureToStoreARowIsRaisedAfterTheChunk) {
    ScreenModel model(rows, cols);
    int calls = 0;
    ScreenModelTesting::set_row_store_hook(model, [&] {
        ++calls;
        throw std::bad_alloc();
    });
    model.feed(numbered_lines(13));  // nothing scrolls yet
    EXPECT_THROW(model.feed(numbered_lines(3)), std::bad_alloc);
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace terminal
