// The program on a real X server: the SDL window it opens, Ctrl+Q typed at that window, and a second start
// opening a second window in the same process.

#include <gtest/gtest.h>

#include <sstream>

#include "program_on_x.hpp"
#include "testing/x_server.hpp"

namespace {

// WIDTH and HEIGHT of a window, as xdotool reports them.
std::pair<int, int> window_size(const std::string& id) {
    // The output is read as one KEY=value pair per line, and other keys are passed over. If a size
    // is not reported, it stays 0 and the caller's comparison fails.
    const auto run = testing_support::run_xdotool({"getwindowgeometry", "--shell", id});
    int width = 0, height = 0;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        // A search limited to position 0 is a prefix test; "WIDTH=1280" leaves "1280" after its
        // six characters.
        if (line.rfind("WIDTH=", 0) == 0)
            width = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0)
            height = std::stoi(line.substr(7));
    }
    return {width, height};
}

using ProgramWindowTest = vantorel::testing::ProgramOnX;

TEST_F(ProgramWindowTest, TheWindowCoversTheScreenAndCtrlQEndsTheProgramAfterSaving) {
    auto program = vantorel::testing::ProgramChild::start({}, dir / "stderr.txt");
    ASSERT_TRUE(program);
    const auto windows = vantorel::testing::wait_for_vantorel_windows(1);
    ASSERT_EQ(windows.size(), 1u) << program->errors();
    // The size of the screen that the fixture's X server is started with.
    EXPECT_EQ(window_size(windows[0]), std::make_pair(1280, 800));

    // The key goes to whichever window has the focus, so the focus must have arrived before it is
    // typed.
    ASSERT_TRUE(testing_support::run_xdotool({"windowfocus", "--sync", windows[0]}).ok);
    ASSERT_TRUE(testing_support::run_xdotool({"key", "ctrl+q"}).ok);
    EXPECT_EQ(program->wait(), 0) << program->errors();
    // Checked only after the program has ended, when its last save is done.
    EXPECT_TRUE(std::filesystem::exists(dir / "data/sessions.json")) << program->errors();
}

TEST_F(ProgramWindowTest, ASecondStartOpensASecondWindowInTheSameProcess) {
    auto program = vantorel::testing::ProgramChild::start({}, dir / "first.txt");
    ASSERT_TRUE(program);
    // The first window must exist before the second start, so that there is a running program to
    // take it over.
    ASSERT_EQ(vantorel::testing::wait_for_vantorel_windows(1).size(), 1u) << program->errors();

    auto second = vantorel::testing::ProgramChild::start({}, dir / "second.txt");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->wait(), 0) << second->errors();
    EXPECT_EQ(vantorel::testing::wait_for_vantorel_windows(2).size(), 2u) << program->errors();
    // No exit status means the first process still runs, while the second has already ended; both
    // windows therefore belong to the first.
    EXPECT_FALSE(program->try_wait()) << program->errors();

    program->terminate();
    // Death by the signal itself would give -1, so 0 shows that the program handled SIGTERM and
    // exited normally.
    EXPECT_EQ(program->wait(), 0) << program->errors();
}

}  // namespace
