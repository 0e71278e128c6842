// What libvterm 0.3.3 gets wrong by itself, which the screen model's output filter and text writer mend:
// each case runs libvterm alone (in a child process where it ends the process) and then the model on the
// same output. Nothing here is a guess: a mend that libvterm no longer needs fails its case.
#include <gtest/gtest.h>
#include <pthread.h>
#include <vterm.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "output_filter.hpp"
#include "terminal/screen_model.hpp"

namespace terminal {
namespace {

// The sanitizers turn libvterm's undefined behaviour (an overflowing sum, a shift of a negative number)
// into an abort; without them such a case may run on quietly, so only the model's half is checked.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool undefined_behaviour_aborts = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool undefined_behaviour_aborts = true;
#else
constexpr bool undefined_behaviour_aborts = false;
#endif
#else
constexpr bool undefined_behaviour_aborts = false;
#endif

class Libvterm {
  public:
    Libvterm(int rows, int cols) : vt_(vterm_new(rows, cols)) {
        vterm_set_utf8(vt_, 1);
        vterm_output_set_callback(vt_, [](const char* bytes, size_t size, void* user) {
            static_cast<std::string*>(user)->append(bytes, size);
        }, &replies_);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~Libvterm() { vterm_free(vt_); }
    Libvterm(const Libvterm&) = delete;
    Libvterm& operator=(const Libvterm&) = delete;

    void write(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
    std::string cell(int row, int col) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
        std::string text;
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0 && cell.chars[i] != 0xFFFFFFFF; ++i)
            vantorel_core::append_utf8(text, static_cast<char32_t>(cell.chars[i]));
        return text;
    }
    VTermPos cursor() const {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }
    const std::string& replies() const { return replies_; }

  private:
    VTerm* vt_;
    VTermScreen* screen_;
    std::string replies_;
};

bool ended_abnormally(int status) {
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::string times(const std::string& part, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += part;
    return out;
}

const std::string voiced_mark = "\xe3\x82\x99";  // U+3099, combining and wide to libvterm

// Output that ends libvterm alone: the model shows it and goes on.
TEST(LibvtermLimitsDeathTest, OutputThatEndsLibvtermAloneLeavesTheModelRunning) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    enum class Fault { Crash, UndefinedBehaviour };
    const struct Case {
        const char* name;
        std::string bytes;
        Fault fault;
        int cols = 80;
    } cases[] = {
        {"a 17th parameter is written past the parser's table", "\x1b[" + times("1;", 16) + "1m", Fault::Crash},
        {"a repeat of a wide character from an odd column", "a\xe4\xb8\xad\x1b[100b", Fault::Crash},
        {"a repeat of an emoji past the row", "a\xf0\x9f\x98\x80\x1b[100b", Fault::Crash},
        {"a repeat of a wide character next to the row's last cell", "\x1b[1;78H\xe4\xb8\xad\x1b[b", Fault::Crash},
        {"a repeat there with autowrap off", "\x1b[?7l\x1b[1;78H\xe4\xb8\xad\x1b[b", Fault::Crash},
        {"a C1 control in UTF-8 in insert mode at the row's end", "\x1b[4h" + std::string(80, 'c') + "\xc2\x82x",
         Fault::Crash},
        {"a C1 control in UTF-8 in insert mode", "\x1b[4h\xc2\x9b{", Fault::Crash},
        {"a lead byte joined with the bytes after an escape", "\x1b[4h\xc2\x1bs\x9b{", Fault::Crash},
        {"a lead byte joined with the bytes after a control", "\x1b[4h\xc2\r\x9b{", Fault::Crash},
        {"forty wide marks widen a cell past a narrow row", "a" + times(voiced_mark, 40), Fault::Crash, 10},
        {"a parameter of twenty digits", "\x1b[" + std::string(20, '9') + "C", Fault::UndefinedBehaviour},
        {"an OSC command of twenty digits", "\x1b]" + std::string(20, '9') + ";x\x07", Fault::UndefinedBehaviour},
        {"a status request with bytes from 0x80 on", "\x1bP$q\xff\xff\x1b\\", Fault::UndefinedBehaviour},
    };
    for (const Case& c : cases) {
        if (c.fault == Fault::Crash || undefined_behaviour_aborts) {
            EXPECT_EXIT(
                {
                    Libvterm alone(14, c.cols);
                    alone.write(c.bytes);
                    std::exit(0);
                },
                ended_abnormally, "")
                << c.name;
        }
        EXPECT_EXIT(
            {
                ScreenModel model(14, static_cast<std::uint16_t>(c.cols));
                model.feed(c.bytes + "\x1b[?7h\x1b[4l\r\nok");
                for (const std::string& line : model.scrollback_lines())
                    if (line == "ok") std::exit(0);
                std::exit(2);
            },
            ::testing::ExitedWithCode(0), "")
            << c.name;
    }
}

// Output that libvterm alone shows otherwise than a terminal does, or otherwise for another cut: each
// case is the output in the chunks it arrives in, a cell or the cursor libvterm alone gets wrong, and
// what the model shows there for those chunks and for the output in one piece.
TEST(LibvtermLimitsTest, WhatLibvtermAloneShowsWrongTheModelShowsRight) {
    const std::string line = "\xe2\x94\x80";  // U+2500, q in the line-drawing set
    const std::string acute = "\xcc\x81";
    const struct Case {
        const char* name;
        std::vector<std::string> chunks;
        int row, col;          // the cell looked at; col -1: the cursor's column on that row
        std::string alone;     // libvterm's cell text, or cursor column
        std::string model;
    } cases[] = {
        {"restoring the cursor restores the character sets", {"\x1b(0\x1b" "7\x1b(B\x1b" "8q"}, 0, 0, "q", line},
        {"ASCII after other text in the line-drawing set", {"\x1b(0q\xc3\xa9q"}, 0, 2, "q", line},
        {"a character cut by a chunk's end after ASCII", {"ab\xe4\xb8", "\xad"}, 0, 2, "\xef\xbf\xbd", "\xe4\xb8\xad"},
        {"a mark cut from a character in the row's last cell", {"\x1b[1;80Ha", acute}, 0, 79, "a", "a" + acute},
        {"a mark cut there, seen on the next row", {"\x1b[1;80Ha", acute}, 1, 0, acute, ""},
        {"a mark libvterm finds wide widens its cell in one write", {"a" + voiced_mark + "b"}, 0, -1, "4", "2"},
        {"autowrap off keeps a wide character on its row", {"\x1b[?7l" + std::string(79, 'a') + "\xe4\xb8\xad"}, 0, 78,
         "a", "\xe4\xb8\xad"},
        {"and what comes after it overwrites the row's last cell", {"\x1b[?7l" + std::string(79, 'a') + "\xe4\xb8\xad" "b"},
         0, 79, "", "b"},
        {"leaving the first half blank", {"\x1b[?7l" + std::string(79, 'a') + "\xe4\xb8\xad" "b"}, 0, 78, "a", ""},
        {"a code point above U+10FFFF", {"A\xf4\x90\x80\x80" "B"}, 0, 1, "\xf4\x90\x80\x80", "\xef\xbf\xbd"},
        {"a mark after ASCII in the last column after ESC ( B", {"\x1b(B\x1b[1;80He" + acute}, 0, 79, "e", "e" + acute},
        {"a C1 control in UTF-8 moves the cursor back", {"a\xc2\x85" "b"}, 0, 0, "b", "a"},
        {"a mark after the 1024th character of a write leaves its character",
         {"\x1b[?7l" + std::string(1023, 'x') + "e" + acute}, 0, 79, acute, "e" + acute},
        {"switching to 132 columns clears the screen", {"abc\x1b[?3h"}, 0, 0, "a", ""},
    };
    for (const Case& c : cases) {
        Libvterm alone(14, 80);
        for (const std::string& chunk : c.chunks) alone.write(chunk);
        const std::string seen_alone = c.col < 0 ? std::to_string(alone.cursor().col) : alone.cell(c.row, c.col);
        EXPECT_EQ(seen_alone, c.alone) << c.name << ": libvterm alone";

        std::string whole;
        for (const std::string& chunk : c.chunks) whole += chunk;
        for (const bool cut : {true, false}) {
            ScreenModel model(14, 80);
            if (cut) {
                for (const std::string& chunk : c.chunks) model.feed(chunk);
            } else {
                model.feed(whole);
            }
            const TerminalSnapshot screen = model.snapshot();
            std::string seen = c.col < 0 ? std::to_string(screen.cursor.col) : screen.at(c.row, c.col).text;
            if (seen == " ") seen.clear();
            EXPECT_EQ(seen, c.model) << c.name << (cut ? ", in its chunks" : ", in one piece");
        }
    }
}

// libvterm does not answer CSI 18 t (the size in characters); the model does.
TEST(LibvtermLimitsTest, TheSizeInCharactersIsAnsweredByTheModel) {
    Libvterm alone(14, 80);
    alone.write("\x1b[18t");
    EXPECT_EQ(alone.replies(), "");
    ScreenModel model(14, 80);
    model.feed("\x1b[18t");
    EXPECT_EQ(model.take_replies(), "\x1b[8;14;80t");
}

// A title of megabytes in one write, read on a thread with a small stack.
TEST(LibvtermLimitsTest, AHugeTitleIsReadOnASmallStack) {
    const std::string title = "\x1b]0;" + std::string(1u << 20, 't') + "\x07";
    std::string row;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 512 * 1024);
    struct Work {
        const std::string* title;
        std::string* row;
    } work{&title, &row};
    pthread_t thread;
    pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            auto* w = static_cast<Work*>(argument);
            ScreenModel model(14, 80);
            model.feed(*w->title + "after");
            *w->row = model.row_text(0);
            return nullptr;
        },
        &work);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(row, "after");
}

}  // namespace
}  // namespace terminal
