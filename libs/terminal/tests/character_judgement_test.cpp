// The screen model judges each character as libvterm does (the width it prints it with, whether it joins
// the cell before): every code point is written after a character, to libvterm alone and to the model,
// and what each does with it is compared with that judgement.
#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdint>
#include <string>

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

}  // namespace
}  // namespace terminal
