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

std::uint32_t big_endian_word(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A window dump of xwd (a 24-bit visual stored as 32-bit pixels, low byte first) as a pixmap; none for any
// other form.
std::optional<platform::ui::Pixmap> pixmap_of_window_dump(const std::string& dump) {
    constexpr std::size_t kHeaderWords = 25;
    if (dump.size() < kHeaderWords * 4)
        return std::nullopt;
    auto word = [&](std::size_t index) { return big_endian_word(dump, index * 4); };
    const std::uint32_t header_size = word(0), format = word(2), width = word(4), height = word(5);
    const std::uint32_t byte_order = word(7), bits_per_pixel = word(11), bytes_per_line = word(12);
    const std::uint32_t colors = word(19);
    constexpr std::uint32_t kZPixmap = 2, kLeastSignificantFirst = 0;
    if (format != kZPixmap || bits_per_pixel != 32 || byte_order != kLeastSignificantFirst)
        return std::nullopt;
    const std::size_t pixels_at = std::size_t{header_size} + std::size_t{colors} * 12;
    if (dump.size() < pixels_at + std::size_t{bytes_per_line} * height)
        return std::nullopt;
    platform::ui::Pixmap pixmap;
    pixmap.width = static_cast<int>(width);
    pixmap.height = static_cast<int>(height);
    pixmap.stride = static_cast<int>(width * 4);
    pixmap.bytes.resize(std::size_t{width} * height * 4);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t from = pixels_at + y * bytes_per_line + x * 4;
            const std::size_t to = (y * width + x) * 4;
            for (std::size_t channel = 0; channel < 3; ++channel)
                pixmap.bytes[to + channel] = static_cast<std::uint8_t>(dump[from + channel]);
            pixmap.bytes[to + 3] = 0xff;  // the dump's fourth byte is padding, not coverage
        }
    }
    return pixmap;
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
    auto dump = platform::process::run_and_capture(
        platform::process::Command("xwd").args({"-silent", "-id", *window}),
        platform::process::CaptureOptions{.input = {}, .time_limit = 30s});
    if (dump && dump->status.success()) {
        const std::optional<platform::ui::Pixmap> shot = pixmap_of_window_dump(dump->standard_output);
        ASSERT_TRUE(shot);
        const fs::path out = fs::path(VANTOREL_BINARY_DIR) / "test-output" / "vantorel";
        fs::create_directories(out);
        EXPECT_TRUE(platform::ui::write_png(*shot, (out / "program-left-panel-folded.png").string()).ok());
    }

    ASSERT_TRUE(testing_support::run_xdotool({"key", "ctrl+q"}).ok);
    EXPECT_EQ(program->wait(), 0) << program->errors();
}

}  // namespace
