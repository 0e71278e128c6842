// The program on a real X server with Ctrl+B typed at its window: the key reaches the root element's
// listener, the left panel folds and the settings file says so once the save lands. A screenshot of the
// window is saved under the build tree for a person to look at.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/run.hpp"
#include "platform/ui/backend.hpp"
#include "platform/ui/paint.hpp"
#include "program_on_x.hpp"
#include "testing/temp_dir.hpp"
#include "testing/x_server.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ScopedEnv;

// The saved `left_panel_open`, none while the file is missing or not yet whole.
std::optional<bool> saved_left_panel(const fs::path& settings) {
    if (!fs::exists(settings))
        return std::nullopt;
    const nlohmann::json json = nlohmann::json::parse(testing_support::read_file(settings), nullptr, false);
    if (!json.is_object() || !json.contains("left_panel_open") || !json["left_panel_open"].is_boolean())
        return std::nullopt;
    return json["left_panel_open"].get<bool>();
}

class ProgramPanelKeysTest : public vantorel::testing::ProgramOnX {
  protected:
    // No account service: the window starts signed in.
    ScopedEnv no_account{"VANTOREL_BILLING", "/"};
    // The program drives a real window, whose X and GL libraries keep allocations to the end that the leak
    // check cannot attribute (see PausedLeakCheck); a sanitizer build's program skips that check here.
    ScopedEnv no_leak_check{"ASAN_OPTIONS", "detect_leaks=0"};
};

TEST_F(ProgramPanelKeysTest, CtrlBFoldsTheLeftPanelAndTheSettingsFileKeepsIt) {
    auto program = vantorel::testing::ProgramChild::start({}, dir / "stderr.txt");
    ASSERT_TRUE(program);
    const std::optional<std::string> window = vantorel::testing::first_vantorel_window();
    ASSERT_TRUE(window) << program->errors();
    ASSERT_TRUE(vantorel::testing::wait_until_drawn(*window)) << program->errors();

    ASSERT_TRUE(testing_support::run_xdotool({"windowfocus", "--sync", *window}).ok);
    ASSERT_TRUE(testing_support::run_xdotool({"key", "ctrl+b"}).ok);
    const fs::path settings = dir / "config" / "vantorel" / "settings.json";
    std::optional<bool> left_panel;
    for (auto deadline = std::chrono::steady_clock::now() + 60s;
         std::chrono::steady_clock::now() < deadline;) {
        left_panel = saved_left_panel(settings);
        if (left_panel == false)
            break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(left_panel, std::optional<bool>(false)) << program->errors();

    // The screenshot is for looking at; a machine without xwd only loses the picture.
    if (const std::optional<platform::ui::Pixmap> shot = testing_support::window_picture(*window)) {
        const fs::path out = fs::path(VANTOREL_BINARY_DIR) / "test-output" / "vantorel";
        fs::create_directories(out);
        EXPECT_TRUE(platform::ui::write_png(*shot, (out / "program-left-panel-folded.png").string()).ok());
    }

    ASSERT_TRUE(testing_support::run_xdotool({"key", "ctrl+q"}).ok);
    EXPECT_EQ(program->wait(), 0) << program->errors();
}

}  // namespace
