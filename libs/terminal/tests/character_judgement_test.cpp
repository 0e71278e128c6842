// The screen model judges each character as libvterm does (the width it prints it with, whether it joins
// the cell before): every code point is written after a character, to libvterm alone and to the model,
// and what each does with it is compared with that judgement.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/utf8.hpp"
#include "character_judgement.hpp"
#include "libvterm_state.h"
#include "terminal/screen_model.hpp"

namespace terminal {
namespace {

constexpr int cols = 10;

struct Seen {
    int cursor_col = 0;
    bool joined = false;  // the code point is in the first cell, after the 'a'
    bool own_cell = false;  // the code point begins the second cell
};

class Libvterm {
  public:
    Libvterm() : vt_(vterm_new(1, cols)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~Libvterm() { vterm_free(vt_); }
    Libvterm(const Libvterm&) = delete;
    Libvterm& operator=(const Libvterm&) = delete;

    // 'a' and the code point, in one write or in two.
    Seen write_after_a(const std::string& character, bool apart) {
        const std::string start = "\r\x1b[2Ka";
        if (apart) {
            write(start);
            write(character);
        } else {
            write(start + character);
        }
        Seen seen;
        VTermPos cursor{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
        seen.cursor_col = cursor.col;
        VTermScreenCell first{};
        VTermScreenCell second{};
        vterm_screen_get_cell(screen_, VTermPos{0, 0}, &first);
        vterm_screen_get_cell(screen_, VTermPos{0, 1}, &second);
        seen.joined = first.chars[0] == 'a' && first.chars[1] != 0;
        seen.own_cell = first.chars[1] == 0 && second.chars[0] != 0;
        return seen;
    }

  private:
    void write(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
    VTerm* vt_;
    VTermScreen* screen_;
};

TEST(CharacterJudgementTest, EveryCodePointIsJudgedAsLibvtermTreatsIt) {
    Libvterm libvterm;
    ScreenModel model(1, cols);
    int mismatches = 0;
    for (std::uint32_t cp = 0x20; cp <= 0x10FFFF && mismatches < 20; ++cp) {
        if ((cp >= 0x7f && cp < 0xa0) || (cp >= 0xd800 && cp <= 0xdfff) || cp == 0xfffe || cp == 0xffff)
            continue;  // controls, and what UTF-8 cannot carry: libvterm shows no character for them
        std::string character;
        vantorel_core::append_utf8(character, static_cast<char32_t>(cp));
        const bool combining = vantorel_vterm_is_combining(cp) != 0;
        const int width = vantorel_vterm_width(cp);
        const auto report = [&](const char* what) {
            ++mismatches;
            ADD_FAILURE() << what << " for U+" << std::hex << cp << " (judged " << (combining ? "combining" : "not combining")
                          << ", width " << std::dec << width << ")";
        };
        if (width < 0 || width > 2 || (!combining && width == 0))
            report("a width libvterm never prints with");

        // In one write, a combining code point joins the cell before and adds its width to it; any other
        // takes a cell of its own of that width.
        const Seen together = libvterm.write_after_a(character, false);
        if (together.joined != combining || together.own_cell == combining)
            report("libvterm joins otherwise");
        if (together.cursor_col != 1 + width)
            report("libvterm advances otherwise");
        // Written apart, a combining code point adds no width.
        const Seen apart = libvterm.write_after_a(character, true);
        if (apart.joined != combining || apart.cursor_col != (combining ? 1 : 1 + width))
            report("libvterm treats it otherwise written apart");

        // The model: the same cells however the output is cut, and a mark never widens its cell.
        model.feed("\r\x1b[2Ka" + character);
        const TerminalSnapshot screen = model.snapshot();
        const bool model_joined = screen.at(0, 0).text == "a" + character;
        if (model_joined != combining || screen.cursor.col != (combining ? 1 : 1 + width))
            report("the model treats it otherwise");
    }
    EXPECT_EQ(mismatches, 0);
}

// The judgement the model keeps is libvterm's for every value, code point or not, however many threads
// ask at once and in whatever order they come to each block of code points.
TEST(CharacterJudgementTest, TheKeptJudgementIsLibvtermsFromEveryThread) {
    constexpr std::uint32_t last = 0x110100;  // past the last code point, into values libvterm judges too
    constexpr int threads = 4;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> askers;
    for (int t = 0; t < threads; ++t) {
        askers.emplace_back([&, t] {
            // Each thread begins in another block and walks the values with another stride.
            const std::uint32_t stride = 2 * static_cast<std::uint32_t>(t) + 1;
            for (std::uint32_t k = 0; k <= last && mismatches.load() < 20; ++k) {
                const std::uint32_t cp = (k * stride + static_cast<std::uint32_t>(t) * 0x4321) % (last + 1);
                const detail::CharacterJudgement kept = detail::judge_character(cp);
                if (kept.width != vantorel_vterm_width(cp) || kept.combining != (vantorel_vterm_is_combining(cp) != 0)) {
                    ++mismatches;
                    ADD_FAILURE() << "U+" << std::hex << cp << ": kept width " << std::dec << int{kept.width}
                                  << (kept.combining ? ", combining" : ", not combining");
                }
            }
        });
    }
    for (std::thread& asker : askers)
        asker.join();
    for (const std::uint32_t value : {0x7fffffffu, 0xfffffffeu, 0xffffffffu}) {
        const detail::CharacterJudgement kept = detail::judge_character(value);
        EXPECT_EQ(kept.width, vantorel_vterm_width(value)) << std::hex << value;
        EXPECT_EQ(kept.combining, vantorel_vterm_is_combining(value) != 0) << std::hex << value;
    }
    EXPECT_EQ(mismatches.load(), 0);
}

// libvterm alone with its scrolled-off rows kept as text: the cells' characters joined, the second half of
// a wide character skipped and an empty cell a space, trailing spaces removed (as the model reads a row).
class LibvtermWithScrollback {
  public:
    LibvtermWithScrollback(int rows, int cols) : vt_(vterm_new(rows, cols)), rows_(rows), cols_(cols) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_set_callbacks(screen_, &callbacks, this);
        vterm_screen_reset(screen_, 1);
    }
    ~LibvtermWithScrollback() { vterm_free(vt_); }
    LibvtermWithScrollback(const LibvtermWithScrollback&) = delete;
    LibvtermWithScrollback& operator=(const LibvtermWithScrollback&) = delete;

    void write(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

    // Every scrolled-off row, oldest first, then the screen's rows.
    std::vector<std::string> lines() const {
        std::vector<std::string> all = pushed_;
        for (int row = 0; row < rows_; ++row) {
            std::vector<VTermScreenCell> cells(static_cast<std::size_t>(cols_));
            for (int col = 0; col < cols_; ++col)
                vterm_screen_get_cell(screen_, VTermPos{row, col}, &cells[static_cast<std::size_t>(col)]);
            all.push_back(text_of(cols_, cells.data()));
        }
        return all;
    }

    // The screen's cells as the model shows them: a cell's text, or a space for an empty cell and for the
    // second half of a wide character, which is marked.
    std::vector<std::pair<std::string, bool>> cells() const {
        std::vector<std::pair<std::string, bool>> all;
        for (int row = 0; row < rows_; ++row) {
            for (int col = 0; col < cols_; ++col) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
                const bool second_half = cell.chars[0] == 0xffffffff;
                std::string text = second_half ? std::string(" ") : cell_text(cell);
                all.emplace_back(text.empty() ? std::string(" ") : text, second_half);
            }
        }
        return all;
    }

  private:
    static std::string cell_text(const VTermScreenCell& cell) {
        std::string text;
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
            vantorel_core::append_utf8(text, static_cast<char32_t>(cell.chars[i]));
        return text;
    }
    static std::string text_of(int count, const VTermScreenCell* cells) {
        std::string text;
        for (int col = 0; col < count; ++col) {
            if (cells[col].chars[0] == 0xffffffff)
                continue;
            const std::string cell = cell_text(cells[col]);
            text += cell.empty() ? std::string(" ") : cell;
        }
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    static int push_line(int count, const VTermScreenCell* cells, void* user) {
        static_cast<LibvtermWithScrollback*>(user)->pushed_.push_back(text_of(count, cells));
        return 1;
    }
    static constexpr VTermScreenCallbacks callbacks = {
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop = nullptr,
        .bell = nullptr,
        .resize = nullptr,
        .sb_pushline = &LibvtermWithScrollback::push_line,
        .sb_popline = nullptr,
        .sb_clear = nullptr,
    };
    VTerm* vt_;
    VTermScreen* screen_;
    int rows_;
    int cols_;
    std::vector<std::string> pushed_;
};

// Text of every script, with nothing in it the model mends, fills the screen and scrolls off it as it does
// with libvterm alone fed it in one piece, however the output is cut: the screen's cells, the cursor and
// every stored row.
TEST(CharacterJudgementTest, TextOfEveryScriptShowsAndScrollsOffAsWithLibvtermAlone) {
    struct Case {
        const char* name;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"ASCII", "plain words, digits 0123 and marks !?"},
        {"Korean", "\xed\x84\xb0\xeb\xaf\xb8\xeb\x84\x90\xec\x9d\x84 \xec\x97\xb4\xec\x97\x88\xec\x8a\xb5\xeb\x8b\x88\xeb\x8b\xa4."},
        {"Chinese and Japanese", "\xe6\x89\x93\xe5\xbc\x80\xe7\xbb\x88\xe7\xab\xaf\xe3\x80\x82 \xe3\x82\xbf\xe3\x83\xbc\xe3\x83\x9f\xe3\x83\x8a\xe3\x83\xab\xef\xbc\x81"},
        {"emoji", "\U0001F600 \U0001F680\U0001F525 \u2705 \u2764\uFE0F \U0001F44D\U0001F3FD \U0001F469\u200D\U0001F4BB "
                  "\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1F0\U0001F1F7 \u26A0\uFE0F!"},
        {"marks on Latin letters", "e\xcc\x81 a\xcc\x88\xcc\x83 n\xcc\x83o \xc3\xa9t\xc3\xa9 o\xcc\x81\xcc\x82\xcc\x83\xcc\x84\xcc\x86"},
        {"box drawing and Greek", "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 \xce\xb1\xce\xb2\xce\xb3 \xc2\xa9 \xe2\x82\xac"},
    };
    constexpr int screen_rows = 5;
    constexpr int screen_cols = 13;  // odd, so a wide character meets the row's end
    for (const Case& c : cases) {
        // Lines of growing length, each a few rows long once wrapped, more than the screen holds.
        std::string bytes;
        for (int n = 1; n <= 7; ++n) {
            for (int k = 0; k < n; ++k)
                bytes += c.line;
            bytes += "\r\n";
        }
        LibvtermWithScrollback alone(screen_rows, screen_cols);
        alone.write(bytes);
        const auto expected_lines = alone.lines();
        const auto expected_cells = alone.cells();
        ASSERT_GT(expected_lines.size(), std::size_t{screen_rows}) << c.name;
        const auto check = [&](ScreenModel& model, const std::string& how) {
            EXPECT_EQ(model.scrollback_lines(), expected_lines) << c.name << ", " << how;
            const TerminalSnapshot screen = model.snapshot();
            for (std::size_t i = 0; i < expected_cells.size(); ++i) {
                const TerminalCell& cell = screen.cells[i];
                if (cell.text != expected_cells[i].first || cell.wide_continuation != expected_cells[i].second) {
                    ADD_FAILURE() << c.name << ", " << how << ": cell " << i << " holds '" << cell.text
                                  << "' where libvterm shows '" << expected_cells[i].first << "'";
                    break;
                }
            }
        };
        for (const std::size_t piece : {bytes.size(), std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                                        std::size_t{7}, std::size_t{64}}) {
            ScreenModel model(screen_rows, screen_cols);
            for (std::size_t at = 0; at < bytes.size(); at += piece)
                model.feed(std::string_view(bytes).substr(at, piece));
            check(model, "in pieces of " + std::to_string(piece) + " bytes");
        }
    }
}

const std::string replacement = "\xef\xbf\xbd";

struct State {
    const char* name;
    std::string designation;  // written once
    std::string before;       // written after the screen is cleared and the cursor homed
    std::string base;         // what the cell before the code point holds
    std::uint16_t col;        // the base's column, on row 0
};
// Printed by its case's name in test names and failure messages, not as the struct's bytes.
[[maybe_unused]] void PrintTo(const State& c, std::ostream* out) { *out << c.name; }

class CharacterJudgementInStateTest : public ::testing::TestWithParam<State> {};

// The same judgement in the states where libvterm's own decoding would part a mark from its character:
// after `ESC ( B` (GL then decodes ASCII apart from what follows it), after a character cut short (shown
// as one replacement character) and in the row's last cell (where the cursor waits to wrap). Whole and
// cut before or inside the code point, a combining code point joins the cell before it and anything
// else takes cells of its own, at the next row's start after the last cell.
TEST_P(CharacterJudgementInStateTest, EveryCodePointIsJudgedAlikeWholeAndCut) {
    const State& state = GetParam();
    int mismatches = 0;
    {
        // The designation stays; the screen is cleared for each code point.
        ScreenModel model(2, cols);
        model.feed(state.designation);
        const bool last_column = state.col == cols - 1;
        for (std::uint32_t cp = 0x20; cp <= 0x10FFFF && mismatches < 20; ++cp) {
            if ((cp >= 0x7f && cp < 0xa0) || (cp >= 0xd800 && cp <= 0xdfff) || cp == 0xfffe || cp == 0xffff)
                continue;
            std::string character;
            vantorel_core::append_utf8(character, static_cast<char32_t>(cp));
            const bool combining = vantorel_vterm_is_combining(cp) != 0;
            const int width = vantorel_vterm_width(cp);
            // A mark of a width of its own joins without widening its cell; in the last column, where it
            // could not join, it is dropped.
            const bool dropped = combining && width > 0 && last_column;
            const std::string bytes = "\x1b[H\x1b[2J" + state.before + character;
            for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
                if (cut == 2 && character.size() < 2)
                    continue;
                if (cut == 0) {
                    model.feed(bytes);
                } else {
                    const std::size_t at = bytes.size() - character.size() + (cut == 2 ? 1 : 0);
                    model.feed(std::string_view(bytes).substr(0, at));
                    model.feed(std::string_view(bytes).substr(at));
                }
                const TerminalSnapshot screen = model.snapshot();
                const std::string& base_cell = screen.at(0, state.col).text;
                bool right = false;
                if (combining) {
                    right = base_cell == (dropped ? state.base : state.base + character) && screen.cursor.row == 0 &&
                            screen.cursor.col == (last_column ? cols - 1 : state.col + 1);
                } else if (last_column) {
                    right = base_cell == state.base && screen.at(1, 0).text == character && screen.cursor.row == 1 &&
                            screen.cursor.col == width;
                } else {
                    right = base_cell == state.base &&
                            screen.at(0, static_cast<std::uint16_t>(state.col + 1)).text == character &&
                            screen.cursor.row == 0 && screen.cursor.col == state.col + 1 + width;
                }
                if (!right) {
                    ++mismatches;
                    ADD_FAILURE() << "U+" << std::hex << cp << std::dec << " " << state.name
                                  << (cut == 0 ? ", whole" : cut == 1 ? ", cut before it" : ", cut inside it")
                                  << ": the base cell holds '" << base_cell << "', the cursor is at " << screen.cursor.row
                                  << "," << screen.cursor.col << " (judged " << (combining ? "combining" : "not combining")
                                  << ", width " << width << ")";
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(
    States, CharacterJudgementInStateTest,
    ::testing::Values(State{"after ESC ( B", "\x1b(B", "a", "a", 0},
                      State{"after a character cut short", "", "\xe4\xb8", replacement, 0},
                      State{"in the last column", "", "\x1b[1;10Ha", "a", cols - 1},
                      State{"in the last column after ESC ( B", "\x1b(B", "\x1b[1;10Ha", "a", cols - 1},
                      State{"in the last column after a character cut short", "", "\x1b[1;10H\xe4\xb8", replacement,
                            cols - 1}),
    [](const ::testing::TestParamInfo<State>& info) {
        std::string name;
        for (const char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

}  // namespace
}  // namespace terminal
