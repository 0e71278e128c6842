// The real program's window on an X server of the test's own: a click where the navigation bar paints
// "shell-1" shows the workspace planner and saves the mode in the settings file.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "frame_host.hpp"
#include "program_on_x.hpp"
#include "testing/temp_dir.hpp"
#include "testing/x_server.hpp"

namespace {

using namespace std::chrono_literals;
using testing_support::ScopedEnv;

bool settings_say_workspace(const std::filesystem::path& settings) {
    if (!std::filesystem::exists(settings))
        return false;
    const std::string text = testing_support::read_file(settings);
    return text.find("\"active_shell\": \"workspace\"") != std::string::npos;
}

// Where the first mode segment is painted in a 1280 × 800 window: the headless window lays the same frame
// out with the same fonts.
platform::ui::Point shell_1_centre() {
    vantorel::testing::FrameHost host({1280, 800});
    return host.window->center_of({platform::ui::ElementId("shell-1")});
}

TEST(FrameWindow, ClickingShell1OnTheRealWindowShowsTheWorkspaceAndSavesIt) {
    const platform::ui::Point at = shell_1_centre();
    std::string why;
    auto server = testing_support::XServer::start(why, "1280x800x24");
    if (!server)
        GTEST_FAIL() << "no X server for the window tests: " << why;
    vantorel::testing::ProgramFolders folders;
    ScopedEnv display("DISPLAY", server->display().c_str());
    ScopedEnv ui("VANTOREL_UI", nullptr);
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv signed_in("VANTOREL_BILLING", "/");  // no account service: the window counts as signed in
    ScopedEnv gateway("VANTOREL_RELAY", "http://127.0.0.1:9/v1");  // the health probe stays on this machine
    const std::filesystem::path settings = folders.dir / "config" / "vantorel" / "settings.json";
    testing_support::write_file(settings, "{\n  \"onboarding_shown\": true\n}\n");

    auto program = vantorel::testing::ProgramChild::start({}, folders.dir / "stderr.txt");
    ASSERT_TRUE(program);
    const std::optional<std::string> found = vantorel::testing::first_vantorel_window();
    ASSERT_TRUE(found) << program->errors();
    const std::string& window = *found;
    ASSERT_TRUE(vantorel::testing::wait_until_drawn(window)) << program->errors();
    // The first click may still come before the window takes input: it is repeated until the settings say
    // so (each try waits a while for the save), within a generous limit that only a hung program reaches.
    bool saved = false;
    for (auto deadline = std::chrono::steady_clock::now() + 180s;
         !saved && std::chrono::steady_clock::now() < deadline;) {
        testing_support::run_xdotool({"mousemove", "--window", window, std::to_string(static_cast<int>(at.x)),
                                      std::to_string(static_cast<int>(at.y))});
        testing_support::run_xdotool({"click", "1"});
        for (auto wait = std::chrono::steady_clock::now() + 10s; !saved && std::chrono::steady_clock::now() < wait;) {
            saved = settings_say_workspace(settings);
            if (!saved)
                std::this_thread::sleep_for(50ms);
        }
    }
    EXPECT_TRUE(saved) << testing_support::read_file(settings) << program->errors();

    // A screenshot of the window for the test output, where a tool to take one is installed.
    const std::filesystem::path shot =
        std::filesystem::path(VANTOREL_BINARY_DIR) / "frame_window_workspace.xwd";
    const std::string command = "command -v xwd >/dev/null && xwd -root -silent -display " +
                                server->display() + " > '" + shot.string() + "'";
    if (std::system(command.c_str()) == 0)
        std::cout << "screenshot: " << shot << "\n";

    program->terminate();
    EXPECT_EQ(program->wait(), 0) << program->errors();
}

}  // namespace
