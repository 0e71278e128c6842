#include "terminal/screen_model.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/utf8.hpp"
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

// Rows of every kind scroll off and read back, cell by cell and as text, as the live screen showed them:
// wide characters and emoji sequences up to the row's end, marks, halves of wide characters written over,
// and trailing blanks that are plain (kept out of the stored row) beside ones that are not, among them
// blanks that look unlike the row's last cell and blanks after a row whose cells held marks.
TEST(ScreenModelTest, EveryKindOfRowReadsBackFromTheScrollbackAsItWasShown) {
    struct Case {
        const char* name;
        std::string rows;  // written from the top of a fresh screen, rows apart by CR LF
        int row_count;
    };
    std::string korean_row;
    for (int i = 0; i < 40; ++i) korean_row += "\xea\xb0\x80";  // 가, over all 80 columns
    std::string emoji_row;
    for (int i = 0; i < 16; ++i) emoji_row += "\U0001F44D\U0001F3FD\u2764\uFE0F";  // five cells each, to the end
    const std::vector<Case> cases = {
        {"wide characters over the whole row", korean_row, 1},
        {"emoji with skin tones and variation selectors up to the row's end", emoji_row, 1},
        {"joined emoji and flags among words",
         "ok \U0001F469\u200D\U0001F4BB \U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1F0\U0001F1F7 done", 1},
        {"Chinese, kana and a wide mark", "\xe4\xb8\xad\xe6\x96\x87 \xe3\x81\x8b\xe3\x82\x99 \xef\xbc\x81", 1},
        {"five marks on a letter", "o\xcc\x81\xcc\x82\xcc\x83\xcc\x84\xcc\x86 end", 1},
        {"a wide character written over at each half", "\xea\xb0\x80\xeb\x82\x98\xeb\x8b\xa4\x1b[1;2Hx\x1b[1;6Hy", 1},
        {"coloured blanks in the middle and at the end", "abc\x1b[41m   \x1b[0mdef\x1b[44m\x1b[K\x1b[0m", 1},
        {"italic blanks after plain ones, both read as plain", "abc\x1b[1;41H\x1b[3m\x1b[K\x1b[0m", 1},
        {"a bold blank in the last column", "abc\x1b[1;80H\x1b[1m \x1b[0m", 1},
        {"inverse blanks after wide text", "\xec\x95\x88\xeb\x85\x95\x1b[7m    \x1b[0m", 1},
        {"a blank where the row before held a mark", "e\xcc\x81\xcc\x82 x\r\n x \xe4\xb8\xad", 2},
    };
    for (const Case& c : cases) {
        ScreenModel model(rows, cols);
        model.feed(c.rows);
        const TerminalSnapshot live = model.snapshot();
        std::vector<std::string> live_texts;
        for (int row = 0; row < c.row_count; ++row)
            live_texts.push_back(model.row_text(static_cast<std::uint16_t>(row)));
        // Line feeds keep the column, so each case's rows leave the screen as they are.
        model.feed(std::string(rows, '\n'));
        ASSERT_EQ(model.scrollback_rows(), static_cast<std::size_t>(c.row_count)) << c.name;
        model.set_scrollback(static_cast<std::size_t>(c.row_count));
        const TerminalSnapshot scrolled = model.snapshot();
        for (std::uint16_t row = 0; row < c.row_count; ++row) {
            for (std::uint16_t col = 0; col < cols; ++col)
                EXPECT_EQ(scrolled.at(row, col), live.at(row, col)) << c.name << ", row " << row << ", column " << col;
            EXPECT_EQ(model.row_text(row), live_texts[row]) << c.name << ", row " << row;
            EXPECT_EQ(model.scrollback_lines()[row], live_texts[row]) << c.name << ", row " << row;
        }
    }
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

// Each query is answered with libvterm's reply (the size by the model itself), in the order asked,
// and nothing of a query shows on the screen.
TEST(ScreenModelTest, QueriesAreAnsweredInOrderAndLeaveTheScreenAlone) {
    struct Case {
        const char* name;
        std::string output;
        std::string replies;
        std::string row0;
    };
    const std::vector<Case> cases = {
        {"primary device attributes", "\x1b[c", "\x1b[?1;2c", ""},
        {"secondary device attributes", "\x1b[>c", "\x1b[>0;100;0c", ""},
        {"status", "\x1b[5n", "\x1b[0n", ""},
        {"cursor position", "ab\x1b[3;7H\x1b[6n", "\x1b[3;7R", "ab"},
        {"size in characters", "\x1b[18t", "\x1b[8;14;80t", ""},
        {"all in one chunk, in order", "a\x1b[6n\x1b[c\x1b]10;?\x07\x1b[18t\x1b[5nb",
         "\x1b[1;2R\x1b[?1;2c\x1b[8;14;80t\x1b[0n", "ab"},
        {"no query", "plain \x1b[1mtext\x1b[0m", "", "plain text"},
        {"a window size in pixels is not known", "\x1b[14t", "", ""},
    };
    for (const auto& c : cases) {
        for_every_split(c.output, [&](const ScreenModel& fed, std::size_t split) {
            auto& model = const_cast<ScreenModel&>(fed);
            EXPECT_EQ(model.take_replies(), c.replies) << c.name << ", split at " << split;
            EXPECT_EQ(model.take_replies(), "") << c.name << ": taken once";
            EXPECT_EQ(model.row_text(0), c.row0) << c.name << ", split at " << split;
        });
    }
}

// libvterm 0.1.4 keeps 16 parameters and crashes on a 17th; a sequence with more is split where its
// parameters act one after another (SGR, modes), else cut, and a sequence far too long is dropped.
TEST(ScreenModelTest, SequencesWithMoreParametersThanTheParserKeepsAreSplitOrCut) {
    const auto rgb = TerminalColor::rgb;
    const auto repeat = [](const std::string& part, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += part;
        return out;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<ExpectedCell> cells;
        std::string row0;
    };
    const std::vector<Case> cases = {
        {"a prompt's bold, italic, underline and three true colours",
         "\x1b[0;1;3;4;38;2;255;0;0;48;2;0;0;255;58;2;1;2;3mX\x1b[0mY",
         {{0, 0, cell("X", rgb(255, 0, 0), rgb(0, 0, 255), true)}, {0, 1, cell("Y")}}, "XY"},
        {"the 17th parameter of SGR acts", "\x1b[" + repeat("22;", 15) + "1;31mX",
         {{0, 0, cell("X", TerminalColor::indexed(1), {}, true)}}, "X"},
        {"a colour across the 16th parameter stays whole", "\x1b[" + repeat("0;", 13) + "38;2;10;20;30mX",
         {{0, 0, cell("X", rgb(10, 20, 30))}}, "X"},
        {"a colour in sub-parameters after many others", "\x1b[" + repeat("1;", 15) + "48:2:7:8:9mX",
         {{0, 0, cell("X", {}, rgb(7, 8, 9), true)}}, "X"},
        {"three hundred parameters", "\x1b[" + repeat("1;", 300) + "7mX",
         {{0, 0, cell("X", {}, {}, true, true)}}, "X"},
        {"a cursor move is cut to the parameters it reads", "\x1b[2;5" + repeat(";9", 20) + "HX",
         {{1, 4, cell("X")}}, ""},
        {"a sequence of thousands of digits is dropped", "\x1b[" + std::string(3000, '1') + "mX",
         {{0, 0, cell("X")}}, "X"},
        {"controls inside a long sequence still act", "\x1b[" + repeat("1;", 10) + "\r\n" + repeat("1;", 10) + "31mX",
         {{1, 0, cell("X", TerminalColor::indexed(1), {}, true)}}, ""},
        {"a cancelled sequence does nothing", "\x1b[" + repeat("1;", 20) + "\x18" "X", {{0, 0, cell("X")}}, "X"},
    };
    for (const auto& c : cases) {
        for_every_split(c.bytes, [&](const ScreenModel& model, std::size_t split) {
            const auto snapshot = model.snapshot();
            for (const auto& expected : c.cells)
                EXPECT_EQ(snapshot.at(expected.row, expected.col), expected.cell)
                    << c.name << ", split at " << split << ", cell " << expected.row << "," << expected.col;
            EXPECT_EQ(model.row_text(0), c.row0) << c.name << ", split at " << split;
        });
    }
}

TEST(ScreenModelTest, PrivateModesBeyondTheParametersKeptAllAct) {
    std::string sixteen = "\x1b[?";
    for (int i = 0; i < 16; ++i) sixteen += "25;";
    // The 17th mode switches to the alternate screen, or turns on application cursor keys.
    for_every_split(sixteen + "1049h", [&](const ScreenModel& model, std::size_t split) {
        EXPECT_TRUE(model.alternate_screen()) << "split at " << split;
    });
    for_every_split(sixteen + "1h", [&](const ScreenModel& fed, std::size_t split) {
        EXPECT_EQ(const_cast<ScreenModel&>(fed).key_bytes(TerminalKey::Up, {}), "\x1bOA") << "split at " << split;
    });
}

// One feed of any size: a window title of 32 MB arriving whole overflowed libvterm's stack.
TEST(ScreenModelTest, AHugeTitleInOneFeedIsReadAndTheOutputGoesOn) {
    ScreenModel model(rows, cols);
    std::string output = "\x1b]0;" + std::string(32u << 20, 't') + "\x07" "after";
    model.feed(output);
    EXPECT_EQ(model.row_text(0), "after");
}

// clear sends CSI 3 J after CSI 2 J: the saved lines go, the screen stays; so they do for the selective
// CSI ? 3 J, as in xterm; other erasures keep them.
TEST(ScreenModelTest, EraseSavedLinesEmptiesTheScrollback) {
    struct Case {
        std::string erase;
        std::size_t held_after;
        std::string row0_after;
    };
    const std::vector<Case> cases = {
        {"\x1b[3J", 0, "L20"},
        {"\x1b[H\x1b[2J\x1b[3J", 0, ""},
        {"\x1b[2J", 20, ""},
        {"\x1b[?3J", 0, "L20"},
    };
    for (const auto& c : cases) {
        ScreenModel model(rows, cols);
        model.feed(numbered_lines(33) + "\x1b[H");
        model.set_scrollback(5);
        model.feed(c.erase);
        EXPECT_EQ(model.scrollback_rows(), c.held_after) << c.erase.substr(1);
        EXPECT_EQ(model.view_offset(), c.held_after == 0 ? 0u : 5u) << c.erase.substr(1);
        model.scroll_to_bottom();
        EXPECT_EQ(model.row_text(0), c.row0_after) << c.erase.substr(1);
        model.feed(numbered_lines(15, 100));
        EXPECT_EQ(model.scrollback_lines().front(), c.held_after == 0 ? "L100" : "L0")
            << c.erase.substr(1) << ": rows that scroll off later are kept";
    }
}

// ESC 7 / ESC 8 (and the cursor save of modes 1048 and 1049) restore the character sets with the cursor.
TEST(ScreenModelTest, RestoringTheCursorRestoresTheCharacterSets) {
    const std::string line = "\xe2\x94\x80";  // what q draws in the line-drawing set
    struct Case {
        const char* name;
        std::string bytes;
        std::string row0;
    };
    const std::vector<Case> cases = {
        {"G0 designation", "\x1b(0q\x1b" "7\x1b(Bq\x1b" "8q", line + line},
        {"shift out of G1", "\x1b)0\x0eq\x1b" "7\x0fq\x1b" "8q", line + line},
        {"the restored set keeps drawing", "\x1b(0\x1b" "7\x1b(B\x1b" "8qq", line + line},
        {"ASCII saved, line drawing restored away", "\x1b" "7\x1b(0q\x1b" "8q", "q"},
        {"mode 1049", "\x1b(0\x1b[?1049h\x1b(B\x1b[?1049lq", line},
        {"mode 1048", "\x1b(0\x1b[?1048h\x1b(Bq\x1b[?1048lq", line},
        {"a reset forgets what was saved", "\x1b(0\x1b" "7\x1b" "c\x1b" "8q", "q"},
    };
    for (const auto& c : cases) {
        for_every_split(c.bytes, [&](const ScreenModel& model, std::size_t split) {
            EXPECT_EQ(model.row_text(0), c.row0) << c.name << ", split at " << split;
        });
    }
}

// libvterm repeats the last character it printed for CSI b, and loops for ever when that had no width.
TEST(ScreenModelTest, RepeatingTheLastCharacterNeverHangs) {
    const std::string line = "\xe2\x94\x80";
    struct Case {
        const char* name;
        std::string bytes;
        std::string row0;
        std::string row1;
    };
    const std::vector<Case> cases = {
        {"a letter", "x\x1b[3b", "xxxx", ""},
        {"a box line in UTF-8", line + "\x1b[3b", line + line + line + line, ""},
        {"after controls", "a\r\n\x1b[2b", "a", "aa"},
        {"nothing printed yet", "\x1b[5bz", "z", ""},
        {"only a title printed", "\x1b]0;title\x07\x1b[2bz", "z", ""},
        {"a lone combining mark", "\r\n\xcc\x81\x1b[3bz", "", "z"},
        {"a zero-width joiner", "\xe2\x80\x8d\x1b[2bz", "z", ""},
    };
    for (const auto& c : cases) {
        for_every_split(c.bytes, [&](const ScreenModel& model, std::size_t split) {
            EXPECT_EQ(model.row_text(0), c.row0) << c.name << ", split at " << split;
            EXPECT_EQ(model.row_text(1), c.row1) << c.name << ", split at " << split;
        });
    }
}

// CSI n b writes the last printed character n times (0 and 1 mean once, at most the screen's cells): the
// screen, the cursor and the scrollback are those the same characters written out in full give, cut the
// same way (libvterm drops a mark that arrives in a later write after a character at the row's end, with
// or without a repeat), whatever the character, the column, the modes and the margins. libvterm's own
// repeat writes a wide character past the row's end and crashes the process, so it must never be reached.
TEST(ScreenModelTest, ARepeatGivesTheScreenOfTheCharactersWrittenOut) {
    struct Last {
        const char* name;
        std::string printed;   // what is printed before the repeat
        std::string repeated;  // the character the repeat writes again
    };
    const std::vector<Last> lasts = {
        {"narrow", "x", "x"},
        {"wide", "\xe4\xb8\xad", "\xe4\xb8\xad"},
        {"emoji", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"with a combining mark", "e\xcc\x81", "e\xcc\x81"},
        {"a wide one with a combining mark", "\xe4\xb8\xad\xcc\x81", "\xe4\xb8\xad\xcc\x81"},
        {"followed by a zero-width space", "a\xe2\x80\x8b", "a\xe2\x80\x8b"},
        {"wide, then the cursor moved to the last column", "\xe4\xb8\xad\x1b[1;80H", "\xe4\xb8\xad"},
        {"wide, then a line feed", "\xe4\xb8\xad\r\n", "\xe4\xb8\xad"},
    };
    struct Place {
        const char* name;
        std::string before;  // where the cursor stands, in which modes
    };
    const std::vector<Place> places = {
        {"even column", ""},
        {"odd column", "a"},
        {"next to the right margin", "\x1b[1;78H"},
        {"odd column next to the right margin", "\x1b[1;79H"},
        {"the last column", "\x1b[1;80H"},
        {"the last row", "\x1b[14;77H"},
        {"autowrap off", "\x1b[?7l\x1b[1;78H"},
        {"autowrap off, odd column", "\x1b[?7la\x1b[1;79H"},
        {"left and right margins", "\x1b[?69h\x1b[1;10s\x1b[1;8H"},
        {"margins, autowrap off", "\x1b[?69h\x1b[?7l\x1b[5;20s\x1b[2;19H"},
        {"origin mode in a scroll region", "\x1b[3;6r\x1b[?6h\x1b[4;79H"},
        {"insert mode", "text to shift right\x1b[1;3H\x1b[4h"},
    };
    const std::vector<std::pair<std::string, std::size_t>> counts = {
        {"", 1}, {"0", 1}, {"2", 2}, {"100", 100}, {"99999", std::size_t{rows} * cols}};
    // `bytes` split in two at `split`, or with its first `bytewise` bytes fed one at a time and the rest in
    // one piece.
    const auto fed = [](const std::string& bytes, std::size_t split, bool bytewise) {
        auto model = std::make_unique<ScreenModel>(rows, cols);
        if (bytewise) {
            for (std::size_t i = 0; i < split; ++i)
                model->feed(std::string_view(bytes).substr(i, 1));
        } else {
            model->feed(std::string_view(bytes).substr(0, split));
        }
        model->feed(std::string_view(bytes).substr(split));
        return model;
    };
    for (const Last& last : lasts) {
        for (const Place& place : places) {
            for (const auto& [count, times] : counts) {
                const std::string shared = place.before + last.printed;
                const std::string bytes = shared + "\x1b[" + count + "b|";
                std::string written = shared;
                for (std::size_t i = 0; i < times; ++i)
                    written += last.repeated;
                written += "|";
                for (std::size_t split = 0; split <= bytes.size() + 1; ++split) {
                    // Cut in the shared part, the written-out text is cut at the same byte; cut later, the
                    // repeat is compared with the characters written out in one piece after the shared part.
                    // Past the end: every byte of the repeat's side fed one at a time.
                    const bool bytewise = split > bytes.size();
                    const auto reference = fed(written, bytewise ? shared.size() : std::min(split, shared.size()), bytewise);
                    const auto model = fed(bytes, bytewise ? bytes.size() : split, bytewise);
                    const TerminalSnapshot expected = reference->snapshot();
                    const TerminalSnapshot got = model->snapshot();
                    EXPECT_TRUE(got.cells == expected.cells && got.cursor == expected.cursor &&
                                model->scrollback_lines() == reference->scrollback_lines())
                        << last.name << ", " << place.name << ", CSI " << count << " b, split at " << split;
                }
            }
        }
    }
}

// After a character written in the row's last cell, a mark still joins that character when the output
// is cut between them (libvterm alone drops a mark that begins a write of its own there), and the
// character after the marks wraps as it does in the uncut output.
TEST(ScreenModelTest, AMarkAfterACharacterAtTheRowsEndStaysWithItHoweverTheOutputIsCut) {
    struct Place {
        const char* name;
        std::string before;  // where the cursor stands, in which modes
        std::string character;
        std::uint16_t row;
        std::uint16_t col;
        std::string after = "z";  // printed after the marks: wraps, or with autowrap off takes the cell
    };
    const std::vector<Place> places = {
        {"the last column", "\x1b[1;80H", "e", 0, 79},
        {"after a full row", std::string(79, 'x'), "e", 0, 79},
        {"a wide one in the last two columns", "\x1b[1;79H", "\xe4\xb8\xad", 0, 78},
        {"autowrap off", "\x1b[?7l\x1b[1;80H", "e", 0, 79, "\x1b[m"},
        {"the right margin", "\x1b[?69h\x1b[1;10s\x1b[1;10H", "e", 0, 9},
        {"insert mode", "text\x1b[1;80H\x1b[4h", "e", 0, 79},
        {"the last row (scrolled up by the wrap)", "\x1b[14;80H", "e", 12, 79},
        {"not at the end", "\x1b[1;40H", "e", 0, 39},
    };
    const std::vector<std::pair<const char*, std::string>> marks = {
        {"an accent", "\xcc\x81"},
        {"an emoji selector", "\xef\xb8\x8f"},
        {"two marks", "\xcc\x81\xcc\xa3"},
        {"a zero-width space", "\xe2\x80\x8b"},
    };
    for (const Place& place : places) {
        for (const auto& [mark_name, mark] : marks) {
            const std::string bytes = place.before + place.character + mark + place.after;
            ScreenModel whole(rows, cols);
            whole.feed(bytes);
            const TerminalSnapshot expected = whole.snapshot();
            ASSERT_EQ(expected.at(place.row, place.col).text, place.character + mark) << place.name << ", " << mark_name;
            for_every_split(bytes, [&](const ScreenModel& model, std::size_t split) {
                const TerminalSnapshot got = model.snapshot();
                EXPECT_TRUE(got.cells == expected.cells && got.cursor == expected.cursor &&
                            model.scrollback_lines() == whole.scrollback_lines())
                    << place.name << ", " << mark_name << ", split at " << split << ": cell holds "
                    << got.at(place.row, place.col).text;
            });
        }
    }
}

// libvterm decodes at most 1024 characters of a write at once, and a mark that comes after the last of
// them reaches it apart from its character; with autowrap off every character lands in the row's last
// cell, where such a mark would not join. However long the text, the mark stays with its character.
TEST(ScreenModelTest, AMarkAfterThousandsOfCharactersStaysWithItsCharacter) {
    for (const std::size_t before : {510u, 511u, 512u, 513u, 1022u, 1023u, 1024u, 1025u, 5000u}) {
        ScreenModel model(rows, cols);
        model.feed("\x1b[?7l" + std::string(before, 'x') + "e\xcc\x81\xc3\xa9");
        EXPECT_EQ(model.snapshot().at(0, 79).text, "\xc3\xa9") << before;
        ScreenModel marked(rows, cols);
        marked.feed("\x1b[?7l" + std::string(before, 'x') + "e\xcc\x81");
        EXPECT_EQ(marked.snapshot().at(0, 79).text, "e\xcc\x81") << before;
    }
}

// A cell holds a character and at most five marks; the marks after those are dropped, however the output
// is cut. A mark libvterm finds wide (U+3099) joins its character without widening the cell, and where it
// cannot join (its character in the row's last cell) it is dropped; autowrap off keeps a wide character
// on its row, over the last two cells, and what comes after it overwrites the last (leaving the first
// blank, as half a character is never shown).
TEST(ScreenModelTest, ACellHoldsACharacterAndFiveMarksAndNoMarkWidensIt) {
    const std::string acute = "\xcc\x81";
    const std::string voiced = "\xe3\x82\x99";
    const auto times = [](const std::string& part, int count) {
        std::string out;
        for (int i = 0; i < count; ++i) out += part;
        return out;
    };
    const std::vector<CellCase> cases = {
        {"eight marks on a letter", "a" + times(acute, 8) + "b",
         {{0, 0, cell("a" + times(acute, 5))}, {0, 1, cell("b")}}, "a" + times(acute, 5) + "b"},
        {"marks on a syllable of jamo", "\xe1\x84\x80\xe1\x85\xa1\xe1\x86\xab" + times(acute, 6) + "x",
         {{0, 0, cell("\xe1\x84\x80\xe1\x85\xa1\xe1\x86\xab" + times(acute, 3))}, {0, 2, cell("x")}}, ""},
        {"marks on a wide character", "\xe4\xb8\xad" + times(acute, 7) + "x",
         {{0, 0, cell("\xe4\xb8\xad" + times(acute, 5))}, {0, 2, cell("x")}}, ""},
        {"a wide mark on kana", "\xe3\x81\x8b" + voiced + "x",
         {{0, 0, cell("\xe3\x81\x8b" + voiced)}, {0, 2, cell("x")}}, "\xe3\x81\x8b" + voiced + "x"},
        {"wide marks on a letter", "a" + times(voiced, 9) + "x", {{0, 0, cell("a" + times(voiced, 5))}, {0, 1, cell("x")}},
         "a" + times(voiced, 5) + "x"},
        {"a wide mark on the row's last cell", "\x1b[1;80Ha" + voiced + acute + "\r\ny",
         {{0, 79, cell("a" + acute)}, {1, 0, cell("y")}}, ""},
        {"autowrap off, a wide character at the row's end", "\x1b[?7l" + std::string(79, 'a') + "\xe4\xb8\xad" + acute,
         {{0, 77, cell("a")}, {0, 78, cell("\xe4\xb8\xad" + acute)}, {1, 0, cell(" ")}}, ""},
        {"autowrap off, a character after a wide one at the row's end", "\x1b[?7l" + std::string(79, 'a') + "\xe4\xb8\xad" + acute + "b",
         {{0, 77, cell("a")}, {0, 78, cell(" ")}, {0, 79, cell("b")}, {1, 0, cell(" ")}}, ""},
    };
    for (const auto& c : cases) {
        for_every_split(c.bytes, [&](const ScreenModel& model, std::size_t split) {
            const auto snapshot = model.snapshot();
            for (const auto& expected : c.cells)
                EXPECT_EQ(snapshot.at(expected.row, expected.col).text, expected.cell.text)
                    << c.name << ", split at " << split << ", cell " << expected.row << "," << expected.col;
            if (!c.row0_text.empty()) {
                EXPECT_EQ(model.row_text(0), c.row0_text) << c.name << ", split at " << split;
            }
        });
    }
}

// A C1 control written in UTF-8 (U+0080 to U+009F) does nothing, and a character cut short by a control
// or an escape shows as one replacement character: the screen is that of the output so mended, however
// it is cut. libvterm runs C1 controls in ways no terminal does (in insert mode one writes past the row
// and crashes the process), and joins a lead byte with the bytes after a control, which makes one.
TEST(ScreenModelTest, ControlsOfTheC1RangeInUtf8DoNothing) {
    const std::string full_row(80, 'c');
    struct Case {
        const char* name;
        std::string bytes;
        std::string without;  // the same output with the C1 controls taken out
    };
    const std::vector<Case> cases = {
        {"between letters", "a\xc2\x82" "b", "ab"},
        {"a next line", "a\xc2\x85" "b", "ab"},
        {"a control sequence introducer", "\xc2\x9b" "2Jx", "2Jx"},
        {"after a full row in insert mode", "\x1b[4h" + full_row + "\xc2\x82x", "\x1b[4h" + full_row + "x"},
        {"after a full row in insert mode, the first one", "\x1b[4h" + full_row + "\xc2\x80x", "\x1b[4h" + full_row + "x"},
        {"Latin-1 letters stay", "\xc2\xa9\xc2\xa0x\xc2", "\xc2\xa9\xc2\xa0x\xc2"},
        {"in a title", "\x1b]0;t\xc2\x9c" "x\x07y", "\x1b]0;tx\x07y"},
        {"repeated after one", "x\xc2\x82\x1b[2b", "xxx"},
        {"between a character and its mark, repeated in insert mode",
         "\x1b[4h\xf0\x9f\x98\x80\xc2\x98\xcc\xb2\x1b[91b", [] {
             std::string out = "\x1b[4h";
             for (int i = 0; i < 92; ++i)
                 out += "\xf0\x9f\x98\x80\xcc\xb2";
             return out;
         }()},
        {"one made of a lead cut short by an escape", "\x1b[4h\xc2\x1bs\x9b{", "\x1b[4h\xef\xbf\xbd\x1bs\xef\xbf\xbd{"},
        {"one made of a lead cut short by a line feed", "\x1b[4h\xc2\n\x9b{", "\x1b[4h\xef\xbf\xbd\n\xef\xbf\xbd{"},
        {"one made of a lead cut short by a title", "\x1b[4h\xc2\x1b]0;t\x07\x9b{", "\x1b[4h\xef\xbf\xbd\x1b]0;t\x07\xef\xbf\xbd{"},
        {"a longer character cut short by DEL", "a\xe4\xb8\x7f" "b", "a\xef\xbf\xbd\x7f" "b"},
    };
    for (const Case& c : cases) {
        ScreenModel reference(rows, cols);
        reference.feed(c.without);
        const TerminalSnapshot expected = reference.snapshot();
        for_every_split(c.bytes, [&](const ScreenModel& model, std::size_t split) {
            const TerminalSnapshot got = model.snapshot();
            EXPECT_TRUE(got.cells == expected.cells && got.cursor == expected.cursor)
                << c.name << ", split at " << split << ": " << model.row_text(0) << " / " << model.row_text(1);
        });
    }
}

// An escape that the next ESC cancels is dropped, whether the chunk's end cut it or not: libvterm, left in
// it, would read the text after it (a repeat's characters too) as part of the escape.
TEST(ScreenModelTest, AnEscapeCancelledByTheNextOneIsDroppedHoweverTheOutputIsCut) {
    const std::string emoji = "\xf0\x9f\x98\x80";
    std::string expected_row = "a" + emoji;
    for (int i = 0; i < 30; ++i)
        expected_row += emoji;
    for_every_split("a" + emoji + "\x1b" + emoji + "\x1b[3" + std::string(1, '\0') + "0b",
                    [&](const ScreenModel& model, std::size_t split) {
                        EXPECT_EQ(model.row_text(0) + model.row_text(1), expected_row) << "split at " << split;
                    });
}

// libvterm decodes a run of text by its first byte, so ASCII after other text in one write skipped the
// designated set.
TEST(ScreenModelTest, TheLineDrawingSetDrawsAfterOtherText) {
    for_every_split("\x1b(0\xc3\xa9q\xec\x95\x88x\x1b(Bq", [](const ScreenModel& model, std::size_t split) {
        EXPECT_EQ(model.row_text(0), "\xc3\xa9\xe2\x94\x80\xec\x95\x88\xe2\x94\x82q") << "split at " << split;
    });
}

// Switching between 80 and 132 columns clears the screen and homes the cursor, as a VT100 does; the
// size and the scrollback stay.
TEST(ScreenModelTest, SwitchingColumnModesClearsTheScreenAndHomesTheCursor) {
    for (const std::string switch_to : {"\x1b[?3h", "\x1b[?3l", "\x1b[?25;3h"}) {
        for_every_split(numbered_lines(20) + "\x1b[5;20r" + switch_to + "X", [&](const ScreenModel& model, std::size_t) {
            const auto snapshot = model.snapshot();
            EXPECT_EQ(snapshot.cols, cols);
            EXPECT_EQ(model.scrollback_lines().front(), "L0");
            EXPECT_EQ(model.row_text(0), "X") << switch_to.substr(1);
            for (std::uint16_t r = 1; r < rows; ++r) EXPECT_EQ(model.row_text(r), "") << switch_to.substr(1);
            EXPECT_EQ(snapshot.cursor, (TerminalCursor{0, 1})) << switch_to.substr(1);
        });
    }
}

// Pasted text is bracketed while the program asked for it; the markers cannot come from the text.
TEST(ScreenModelTest, PastesAreBracketedWhileTheProgramAskedForIt) {
    struct Case {
        const char* name;
        std::string modes;
        std::string text;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"default", "", "ls -l\r", "ls -l\r"},
        {"bracketed", "\x1b[?2004h", "ls -l\r", "\x1b[200~ls -l\r\x1b[201~"},
        {"an end marker inside the text", "\x1b[?2004h", "a\x1b[201~rm -rf x\r", "\x1b[200~arm -rf x\r\x1b[201~"},
        {"a marker made by taking one out", "\x1b[?2004h", "\x1b[20\x1b[201~1~x", "\x1b[200~x\x1b[201~"},
        {"switched off again", "\x1b[?2004h\x1b[?2004l", "x", "x"},
    };
    for (const auto& c : cases) {
        ScreenModel model(rows, cols);
        model.feed(c.modes);
        EXPECT_EQ(model.paste_bytes(c.text), c.bytes) << c.name;
        EXPECT_EQ(model.take_replies(), "") << c.name << ": a paste is no reply";
    }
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

namespace terminal {
namespace {

const std::string replacement = "\xef\xbf\xbd";

// A restore while the program saved nothing (a script's `tput rc` or `tput rmcup`) gives the default pen:
// the text after it is drawn in the default colours, never black on black, however the output is cut.
TEST(ScreenModelTest, ARestoreWithNothingSavedGivesTheDefaultPen) {
    struct Case {
        const char* name;
        std::string restore;
    };
    const std::vector<Case> cases = {
        {"ESC 8", "\x1b" "8"},
        {"mode 1048 reset", "\x1b[?1048l"},
        {"mode 1049 reset", "\x1b[?1049l"},
        {"ESC 8 after a reset that followed a save", "\x1b[31;42m\x1b" "7\x1b" "c\x1b" "8"},
    };
    for (const Case& c : cases) {
        for (const std::string& pen_before : {std::string(), std::string("\x1b[1;33;44m")}) {
            const std::string bytes = pen_before + "ab" + c.restore + "cd";
            for_every_split(bytes, [&](const ScreenModel& model, std::size_t split) {
                const TerminalSnapshot screen = model.snapshot();
                for (std::uint16_t col = 0; col < 2; ++col) {
                    const TerminalCell& later = screen.at(screen.cursor.row, static_cast<std::uint16_t>(screen.cursor.col - 2 + col));
                    EXPECT_EQ(later.fg, TerminalColor::default_color()) << c.name << ", split at " << split;
                    EXPECT_EQ(later.bg, TerminalColor::default_color()) << c.name << ", split at " << split;
                    EXPECT_FALSE(later.bold) << c.name << ", split at " << split;
                }
                EXPECT_EQ(screen.at(screen.cursor.row, static_cast<std::uint16_t>(screen.cursor.col - 2)).text, "c")
                    << c.name << ", split at " << split;
            });
        }
    }
    // What was saved is still what a restore gives.
    ScreenModel model(rows, cols);
    model.feed("\x1b[32m\x1b" "7\x1b[m\x1b" "8x");
    EXPECT_EQ(model.snapshot().at(0, 0).fg, TerminalColor::indexed(2));
}

// The output a mark joins decides nothing about where it goes: after `ESC ( B` (which `tput sgr0` sends),
// after a character cut short, and in the row's last cell, each case gives the screen of the same output
// without the designation (or with the replacement character written out), whole and cut anywhere.
TEST(ScreenModelTest, AMarkJoinsItsCellWhateverTheCharacterSetAndTheCut) {
    const std::string acute = "\xcc\x81";
    const std::string a79(79, 'a');
    struct Case {
        const char* name;
        std::string bytes;
        std::string same_as;  // the output libvterm alone shows as the screen should look
        ExpectedCell marked;
    };
    const std::vector<Case> cases = {
        {"after ESC ( B, in the last column", "\x1b(B" + a79 + "e" + acute + "\nx", a79 + "e" + acute + "\nx",
         {0, 79, cell("e" + acute)}},
        {"after ESC ( B, inside the row", "\x1b(Babe" + acute + "x", "abe" + acute + "x", {0, 2, cell("e" + acute)}},
        {"after ESC ( B, ASCII after other text", "\x1b(B\xc3\xa9xe" + acute + "y", "\xc3\xa9xe" + acute + "y",
         {0, 2, cell("e" + acute)}},
        {"after ESC ( B, a mark after a space at the row's end", "\x1b(B" + a79 + " " + acute + "z",
         a79 + " " + acute + "z", {0, 79, cell(" " + acute)}},
        {"after ESC ) 0 and a shift back in", "\x1b)0\x0e\x0f" + a79 + "e" + acute + "z", a79 + "e" + acute + "z",
         {0, 79, cell("e" + acute)}},
        {"a character cut short, in the last column", a79 + "\xe4\xb8" + acute + "x", a79 + replacement + acute + "x",
         {0, 79, cell(replacement + acute)}},
        {"a character cut short, inside the row", "ab\xe4\xb8" + acute + "c", "ab" + replacement + acute + "c",
         {0, 2, cell(replacement + acute)}},
        {"an invalid character, in the last column", a79 + "\xff" + acute + "x", a79 + replacement + acute + "x",
         {0, 79, cell(replacement + acute)}},
        {"a lone continuation byte after ESC ( B", "\x1b(Ba\x80" + acute + "b", "a" + replacement + acute + "b",
         {0, 1, cell(replacement + acute)}},
    };
    for (const Case& c : cases) {
        ScreenModel reference(rows, cols);
        reference.feed(c.same_as);
        const TerminalSnapshot expected = reference.snapshot();
        ASSERT_EQ(expected.at(c.marked.row, c.marked.col).text, c.marked.cell.text) << c.name;
        for_every_split(c.bytes, [&](const ScreenModel& model, std::size_t split) {
            const TerminalSnapshot got = model.snapshot();
            EXPECT_TRUE(got.cells == expected.cells && got.cursor == expected.cursor &&
                        model.scrollback_lines() == reference.scrollback_lines())
                << c.name << ", split at " << split << ": the cell holds " << got.at(c.marked.row, c.marked.col).text
                << ", the next row reads " << model.row_text(static_cast<std::uint16_t>(c.marked.row + 1));
        });
    }
}

// Only Unicode scalar values reach a cell: every other sequence is one replacement character, one per
// sequence as libvterm reads it, however the output is cut; what follows keeps its column.
TEST(ScreenModelTest, SequencesThatAreNoScalarValueShowOneReplacementCharacterEach) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string row0;
    };
    const std::vector<Case> cases = {
        {"above U+10FFFF", "A\xf4\x90\x80\x80" "B|", "A" + replacement + "B|"},
        {"the largest four-byte form", "A\xf7\xbf\xbf\xbf" "B", "A" + replacement + "B"},
        {"a five-byte form", "A\xf8\x88\x80\x80\x80" "B", "A" + replacement + "B"},
        {"a six-byte form", "A\xfc\x84\x80\x80\x80\x80" "B", "A" + replacement + "B"},
        {"a surrogate", "A\xed\xa0\x80" "B", "A" + replacement + "B"},
        {"an overlong slash", "A\xc0\xaf" "B", "A" + replacement + "B"},
        {"two lone continuation bytes", "A\x80\xbf" "B", "A" + replacement + replacement + "B"},
        {"0xFE and 0xFF", "A\xfe\xff" "B", "A" + replacement + replacement + "B"},
        {"U+FFFF", "A\xef\xbf\xbf" "B", "A" + replacement + "B"},
        {"the largest scalar value stays", "A\xf4\x8f\xbf\xbf" "B", "A\xf4\x8f\xbf\xbf" "B"},
        {"cut short by ASCII", "A\xf0\x9f\x98" "B", "A" + replacement + "B"},
        {"a five-byte form cut short by a lead", "A\xf8\x88\xe4\xb8\xad" "B", "A" + replacement + "\xe4\xb8\xad" "B"},
    };
    for (const Case& c : cases) {
        for_every_split(c.bytes, [&](const ScreenModel& model, std::size_t split) {
            EXPECT_EQ(model.row_text(0), c.row0) << c.name << ", split at " << split;
            for (const TerminalCell& cell : model.snapshot().cells)
                ASSERT_TRUE(vantorel_core::is_valid_utf8(cell.text)) << c.name << ", split at " << split;
        });
    }
}

// A wide character whose other half was written over leaves a blank cell, as a terminal shows it: written
// over at its second cell, or, with autowrap off, by what comes after it in the row's last cell; or
// written over at its first cell.
TEST(ScreenModelTest, AWideCharacterWrittenOverAtItsSecondHalfLeavesABlankCell) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string row0;
        std::uint16_t blank_col;
    };
    const std::vector<Case> cases = {
        {"a cursor move onto its second half", "\xea\xb0\x80\xeb\x82\x98\xeb\x8b\xa4\x1b[1;4Hyz|",
         "\xea\xb0\x80 yz|", 2},
        {"autowrap off, the next character in the last cell", "\x1b[?7l" + std::string(78, 'a') + "b\xe4\xb8\xadx",
         std::string(78, 'a') + " x", 78},
        {"its first half written over", "\xea\xb0\x80\xeb\x82\x98\xeb\x8b\xa4\x1b[1;3Hy", "\xea\xb0\x80y \xeb\x8b\xa4", 3},
    };
    for (const Case& c : cases) {
        for_every_split(c.bytes, [&](const ScreenModel& model, std::size_t split) {
            EXPECT_EQ(model.row_text(0), c.row0) << c.name << ", split at " << split;
            const TerminalCell blank = model.snapshot().at(0, c.blank_col);
            EXPECT_EQ(blank.text, " ") << c.name << ", split at " << split;
            EXPECT_FALSE(blank.wide_continuation) << c.name << ", split at " << split;
        });
        // Scrolled off, the row reads the same.
        ScreenModel model(rows, cols);
        model.feed(c.bytes + "\x1b[?7h" + std::string(rows, '\n'));
        EXPECT_EQ(model.scrollback_lines().front(), c.row0) << c.name;
        model.scroll_by(1);
        EXPECT_EQ(model.snapshot().at(0, c.blank_col).text, " ") << c.name;
    }
}

// A resize keeps what fits on the screen and the whole scrollback, answers the size query with the new
// size, and never lets a saved cursor or a margin of the old size put a character outside the screen.
TEST(ScreenModelTest, AResizeKeepsTheScrollbackAndEverythingStaysOnTheScreen) {
    ScreenModel model(rows, cols);
    model.feed(numbered_lines(30));
    const std::vector<std::string> before = model.scrollback_lines();
    model.resize(rows, 52);
    EXPECT_EQ(model.rows(), rows);
    EXPECT_EQ(model.cols(), 52);
    const TerminalSnapshot narrowed = model.snapshot();
    EXPECT_EQ(narrowed.cells.size(), std::size_t{rows} * 52);
    EXPECT_EQ(model.scrollback_lines(), before);
    model.feed("\x1b[18t");
    EXPECT_EQ(model.take_replies(), "\x1b[8;14;52t");
    model.feed("\x1b[1;1H\x1b[2K" + std::string(60, 'w'));
    EXPECT_EQ(model.row_text(0), std::string(52, 'w'));

    struct Case {
        const char* name;
        std::string before_resize;
        std::string after_resize;
    };
    const std::vector<Case> cases = {
        {"a cursor saved in a column past the new width", "\x1b[14;80H\x1b" "7", "\x1b" "8xyz"},
        {"a cursor saved for the alternate screen", "\x1b[14;80H\x1b[?1049h", "\x1b[?1049lxyz"},
        {"margins past the new width", "\x1b[?69h\x1b[60;80s\x1b[1;70H", "\x1b[4hxyz\x1b[@\x1b[Pz\x1b[L\x1b[M"},
        {"a scroll region past the new height", "\x1b[10;14r\x1b[12;1H", "\x1b[Lxyz\n\n\n\x1b[M"},
        {"a wide character cut by the new edge", "\x1b[1;52H\xe4\xb8\xad", "\x1b[1;52H\xcc\x81" "x"},
    };
    for (const Case& c : cases) {
        for (const auto& [new_rows, new_cols] : {std::pair<int, int>{14, 52}, {5, 80}, {1, 1}, {0, 0}}) {
            ScreenModel m(rows, cols);
            m.feed(c.before_resize);
            m.resize(static_cast<std::uint16_t>(new_rows), static_cast<std::uint16_t>(new_cols));
            m.feed(c.after_resize);
            const TerminalSnapshot screen = m.snapshot();
            ASSERT_EQ(screen.cells.size(), std::size_t{screen.rows} * screen.cols) << c.name;
            EXPECT_GE(screen.rows, 1) << c.name;
            EXPECT_GE(screen.cols, 1) << c.name;
            EXPECT_LT(screen.cursor.row, screen.rows) << c.name << " at " << new_rows << "x" << new_cols;
            EXPECT_LT(screen.cursor.col, screen.cols) << c.name << " at " << new_rows << "x" << new_cols;
        }
    }
}

}  // namespace
}  // namespace terminal
