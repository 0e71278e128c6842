#pragma once
// The program in a real window: an X server of the test's own, SDL drawing into it, and the program's
// windows found by their title.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/run.hpp"
#include "platform/ui/backend.hpp"
#include "program_child.hpp"
#include "testing/temp_dir.hpp"
#include "testing/x_server.hpp"

namespace vantorel::testing {

// The ids of the X windows titled exactly "Vantorel".
inline std::vector<std::string> vantorel_windows() {
    const auto run = testing_support::run_xdotool({"search", "--name", "^Vantorel$"});
    std::vector<std::string> ids;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            ids.push_back(line);
    return ids;
}

// Waits (generously) until `count` such windows exist; the ids there are then.
inline std::vector<std::string> wait_for_vantorel_windows(std::size_t count) {
    std::vector<std::string> ids;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < deadline;) {
        ids = vantorel_windows();
        if (ids.size() >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ids;
}

// The first such window once it exists; none when none came.
inline std::optional<std::string> first_vantorel_window() {
    std::vector<std::string> ids = wait_for_vantorel_windows(1);
    if (ids.empty())
        return std::nullopt;
    return ids.front();
}

// Waits (generously) until the window is mapped and shows a drawn frame (more than one colour: a window
// the program has not painted yet is one flat colour), so that a click or key reaches a laid-out view
// however slowly the program starts. True at once where the picture cannot be read.
inline bool wait_until_drawn(const std::string& window,
                             std::chrono::milliseconds limit = std::chrono::seconds(180)) {
    for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
        const auto visible = testing_support::run_xdotool({"search", "--onlyvisible", "--name", "^Vantorel$"});
        if (visible.output.find(window) == std::string::npos)
            continue;
        const std::optional<platform::ui::Pixmap> picture = testing_support::window_picture(window);
        if (!picture)
            return true;
        const std::span<const std::uint8_t> bytes(picture->bytes);
        for (std::size_t at = 4; at + 4 <= bytes.size(); at += 4)
            if (!std::equal(bytes.begin(), bytes.begin() + 3, bytes.begin() + static_cast<std::ptrdiff_t>(at)))
                return true;
    }
    return false;
}

// A test whose started programs draw into an X server of its own (failed where none can start), with
// the program's folders of `ProgramFolders`.
class ProgramOnX : public ::testing::Test, protected ProgramFolders {
  protected:
    void SetUp() override {
        std::string why;
        server = testing_support::XServer::start(why, "1280x800x24");
        if (!server)
            GTEST_FAIL() << "no X server for the window tests: " << why;
        display.emplace("DISPLAY", server->display().c_str());
    }

    std::unique_ptr<testing_support::XServer> server;
    std::optional<testing_support::ScopedEnv> display;
    testing_support::ScopedEnv ui{"VANTOREL_UI", nullptr};
    testing_support::ScopedEnv driver{"SDL_VIDEODRIVER", "x11"};
    testing_support::ScopedEnv wayland{"WAYLAND_DISPLAY", nullptr};
};

}  // namespace vantorel::testing
