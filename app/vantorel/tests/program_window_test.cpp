// The program on a real X server: the SDL window it opens, Ctrl+Q typed at that window, and a second start
// opening a second window in the same process.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "program_child.hpp"
#include "testing/temp_dir.hpp"
#include "testing/x_server.hpp"

namespace {

using namespace std::chrono_literals;
using testing_support::ScopedEnv;

// The ids of the X windows titled exactly "Vantorel".
std::vector<std::string> vantorel_windows() {
    const auto run = testing_support::run_xdotool({"search", "--name", "^Vantorel$"});
    std::vector<std::string> ids;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) ids.push_back(line);
    return ids;
}

// Waits (generously) until `count` such windows exist.
std::vector<std::string> wait_for_windows(std::size_t count) {
    std::vector<std::string> ids;
    for (auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;) {
        ids = vantorel_windows();
        if (ids.size() >= count) break;
        std::this_thread::sleep_for(50ms);
    }
    return ids;
}

// WIDTH and HEIGHT of a window, as xdotool reports them.
std::pair<int, int> window_size(const std::string& id) {
    const auto run = testing_support::run_xdotool({"getwindowgeometry", "--shell", id});
    int width = 0, height = 0;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
    }
    return {width, height};
}

class ProgramWindowTest : public ::testing::Test, protected vantorel::testing::ProgramFolders {
  protected:
    void SetUp() override {
        std::string why;
        server = testing_support::XServer::start(why, "1280x800x24");
        if (!server) GTEST_SKIP() << why;
        display.emplace("DISPLAY", server->display().c_str());
    }

    std::unique_ptr<testing_support::XServer> server;
    std::optional<ScopedEnv> display;
    ScopedEnv ui{"VANTOREL_UI", nullptr};
    ScopedEnv driver{"SDL_VIDEODRIVER", "x11"};
    ScopedEnv wayland{"WAYLAND_DISPLAY", nullptr};
};

TEST_F(ProgramWindowTest, TheWindowCoversTheScreenAndCtrlQEndsTheProgramAfterSaving) {
    auto program = vantorel::testing::ProgramChild::start({}, dir / "stderr.txt");
    ASSERT_TRUE(program);
    const auto windows = wait_for_windows(1);
    ASSERT_EQ(windows.size(), 1u) << program->errors();
    EXPECT_EQ(window_size(windows[0]), std::make_pair(1280, 800));

    ASSERT_TRUE(testing_support::run_xdotool({"windowfocus", "--sync", windows[0]}).ok);
    ASSERT_TRUE(testing_support::run_xdotool({"key", "ctrl+q"}).ok);
    EXPECT_EQ(program->wait(), 0) << program->errors();
    EXPECT_TRUE(std::filesystem::exists(dir / "data/sessions.json")) << program->errors();
}

TEST_F(ProgramWindowTest, ASecondStartOpensASecondWindowInTheSameProcess) {
    auto program = vantorel::testing::ProgramChild::start({}, dir / "first.txt");
    ASSERT_TRUE(program);
    ASSERT_EQ(wait_for_windows(1).size(), 1u) << program->errors();

    auto second = vantorel::testing::ProgramChild::start({}, dir / "second.txt");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->wait(), 0) << second->errors();
    EXPECT_EQ(wait_for_windows(2).size(), 2u) << program->errors();
    EXPECT_FALSE(program->try_wait()) << program->errors();

    program->terminate();
    EXPECT_EQ(program->wait(), 0) << program->errors();
}

}  // namespace
