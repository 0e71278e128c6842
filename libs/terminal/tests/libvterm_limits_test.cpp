// What libvterm 0.1.4 itself cannot hold, which its header does not say: the screen model's output
// filter and its write pieces are sized by these limits. Each probe runs libvterm alone in a child
// process, since going past a limit ends the process.
#include <gtest/gtest.h>
#include <pthread.h>
#include <vterm.h>

#include <cstdlib>
#include <string>

#include "output_filter.hpp"
#include "terminal/screen_model.hpp"

namespace terminal {
namespace {

void write_to_libvterm(const std::string& bytes) {
    VTerm* vt = vterm_new(14, 80);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, bytes.data(), bytes.size());
    vterm_free(vt);
}

std::string sgr_with(std::size_t parameters) {
    std::string out = "\x1b[";
    for (std::size_t i = 0; i < parameters; ++i) out += i == 0 ? "1" : ";1";
    return out + "m";
}

bool ended_abnormally(int status) {
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(LibvtermLimitsDeathTest, TheParserHoldsSixteenParametersAndCrashesOnMore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr std::size_t kept = detail::OutputFilter::max_parameters;
    EXPECT_EXIT(
        {
            write_to_libvterm(sgr_with(kept));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            write_to_libvterm(sgr_with(kept + 1));
            std::exit(0);
        },
        ended_abnormally, "");
}

// libvterm repeats a wide character for CSI b without looking at the row's end: from an odd column or next
// to the right margin (autowrap on or off) it writes past the row and the process ends. Against a
// left/right margin it writes past the margin, which may go unnoticed without a memory checker. The
// screen model never hands it a repeat.
TEST(LibvtermLimitsDeathTest, WritesPastTheRowCrashLibvtermButNotTheModel) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        std::string bytes;
        bool crashes_libvterm;
    } cases[] = {
        {"a\xe4\xb8\xad\x1b[100b", true},
        {"a\xf0\x9f\x98\x80\x1b[100b", true},
        {"\x1b[1;78H\xe4\xb8\xad\x1b[b", true},
        {"\x1b[?7l\x1b[1;78H\xe4\xb8\xad\x1b[b", true},
        {"\x1b[?69h\x1b[1;10s\x1b[1;8H\xe4\xb8\xad\x1b[b", false},
        // Not a repeat: a C1 control in UTF-8 in insert mode, which libvterm also writes past the row; the
        // screen model drops such controls.
        {"\x1b[4h" + std::string(80, 'c') + "\xc2\x82x", true},
        {"\x1b[4h\xc2\x9b{", true},
        // libvterm joins a lead byte with the bytes after a control or an escape sequence.
        {"\x1b[4h\xc2\x1bs\x9b{", true},
        {"\x1b[4h\xc2\r\x9b{", true},
    };
    for (const auto& c : cases) {
        if (c.crashes_libvterm) {
            EXPECT_EXIT(
                {
                    write_to_libvterm(c.bytes);
                    std::exit(0);
                },
                ended_abnormally, "")
                << c.bytes;
        }
        EXPECT_EXIT(
            {
                ScreenModel model(14, 80);
                model.feed(c.bytes + "\r\nok");
                for (const std::string& line : model.scrollback_lines())
                    if (line == "ok") std::exit(0);
                std::exit(2);
            },
            ::testing::ExitedWithCode(0), "")
            << c.bytes;
    }
}

// On a thread with a small stack: a title arriving in one write is copied onto the stack whole, while
// the screen model's pieces are far below any stack's size.
template <class Work>
void on_small_stack(Work work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 512 * 1024);
    pthread_t thread;
    auto body = [](void* argument) -> void* {
        (*static_cast<Work*>(argument))();
        return nullptr;
    };
    pthread_create(&thread, &attributes, body, &work);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(LibvtermLimitsDeathTest, ATitleLongerThanTheStackCrashesInOneWriteButNotThroughTheModel) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string title = "\x1b]0;" + std::string(1u << 20, 't') + "\x07";
    EXPECT_EXIT(
        {
            on_small_stack([&] { write_to_libvterm(title); });
            std::exit(0);
        },
        ended_abnormally, "");
    EXPECT_EXIT(
        {
            on_small_stack([&] {
                ScreenModel model(14, 80);
                model.feed(title + "after");
                if (model.row_text(0) != "after") std::exit(2);
            });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace terminal
