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

// A big-endian 32-bit word of an xwd dump.
inline std::uint32_t big_endian_word(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A window dump of xwd (a 24-bit visual stored as 32-bit pixels, low byte first) as a pixmap; none for any
// other form.
inline std::optional<platform::ui::Pixmap> pixmap_of_window_dump(const std::string& dump) {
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

// What the X window shows now, read with xwd; none where xwd is missing or the dump has another form.
inline std::optional<platform::ui::Pixmap> window_picture(const std::string& window) {
    auto dump = platform::process::run_and_capture(
        platform::process::Command("xwd").args({"-silent", "-id", window}),
        platform::process::CaptureOptions{.input = {}, .time_limit = std::chrono::seconds(60)});
    if (!dump || !dump->status.success())
        return std::nullopt;
    return pixmap_of_window_dump(dump->standard_output);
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
        const std::optional<platform::ui::Pixmap> picture = window_picture(window);
        if (!picture)
            return true;
        const std::span<const std::uint8_t> bytes(picture->bytes);
        for (std::size_t at = 4; at + 4 <= bytes.size(); at += 4)
            if (!std::equal(bytes.begin(), bytes.begin() + 3, bytes.begin() + static_cast<std::ptrdiff_t>(at)))
                return true;
    }
    return false;
}

// A test whose started programs draw into an X server of its own (skipped where none can start), with
// the program's folders of `ProgramFolders`.
class ProgramOnX : public ::testing::Test, protected ProgramFolders {
  protected:
    void SetUp() override {
        std::string why;
        server = testing_support::XServer::start(why, "1280x800x24");
        if (!server)
            GTEST_SKIP() << why;
        display.emplace("DISPLAY", server->display().c_str());
    }

    std::unique_ptr<testing_support::XServer> server;
    std::optional<testing_support::ScopedEnv> display;
    testing_support::ScopedEnv ui{"VANTOREL_UI", nullptr};
    testing_support::ScopedEnv driver{"SDL_VIDEODRIVER", "x11"};
    testing_support::ScopedEnv wayland{"WAYLAND_DISPLAY", nullptr};
};

}  // namespace vantorel::testing
