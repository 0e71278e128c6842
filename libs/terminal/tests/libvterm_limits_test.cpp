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
