// The screen model judges each character as libvterm does (the width it prints it with, whether it joins
// the cell before): every code point is written after a character, to libvterm alone and to the model,
// and what each does with it is compared with that judgement.
#include <gtest/gtest.h>
#include <vterm.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.hpp"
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

const std::string replacement = "\xef\xbf\xbd";

struct State {
    const char* name;
    std::string designation;  // written once
    std::string before;       // written after the screen is cleared and the cursor homed
    std::string base;         // what the cell before the code point holds
    std::uint16_t col;        // the base's column, on row 0
};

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
