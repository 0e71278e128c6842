/*
 * Starts a private Xvfb display for tests, runs xdotool, and turns xwd window dumps into pixmaps.
 * XServer::start() returns an object that owns the server process, and its destructor ends that
 * process. window_picture() runs xwd and hands the bytes to pixmap_of_window_dump(), which checks
 * the header before it copies pixels.
 */
#include "testing/x_server.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/process/command.hpp"
#include "platform/process/lookup.hpp"
#include "platform/process/run.hpp"
#include "platform/process/timed_pipe.hpp"

namespace testing_support {

namespace process = platform::process;
using namespace std::chrono_literals;

namespace {

// A big-endian 32-bit word of an xwd dump.
std::uint32_t big_endian_word(const std::string& bytes, std::size_t at) {
    // The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended into the
    // higher bits. Bytes 00 00 01 02 give 258. The caller must make sure that four bytes exist at
    // this offset.
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

struct XServer::Process {
    process::Child child;
};

// On failure returns null and puts the reason in why; on success why is left untouched.
std::unique_ptr<XServer> XServer::start(std::string& why, const std::string& screen) {
    const char* path_env = std::getenv("PATH");
    const std::string path = path_env ? path_env : "";
    // Both tools are looked up before anything is spawned, so a missing xdotool is reported
    // without starting a server.
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (!process::find_executable(tool, path, std::filesystem::current_path())) {
            why = std::string(tool) + " is not installed (scripts/bootstrap installs it)";
            return nullptr;
        }
    }
    process::Command command("Xvfb");
    // -displayfd: Xvfb picks a free display and writes its number once it accepts connections.
    command.args({"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"})
        .standard_output(process::Stdio::Pipe)
        .standard_error(process::Stdio::Null);
    auto child = command.spawn();
    if (!child) {
        why = "Xvfb did not start: " + child.error().message;
        return nullptr;
    }
    auto out = child->take_stdout();
    std::string number;
    // Xvfb starts in well under a second on a quiet machine; a machine busy with a whole test suite can take
    // many seconds, and a server that is not up by then is a failure of the test that needs it.
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    // The newline marks the number as complete: without it, "1" could be the first half of "12".
    // Reading one byte at a time stops right there, without waiting for the pipe to end while the
    // server is still running.
    while (number.empty() || number.back() != '\n') {
        // The deadline is a fixed point in time, so the 90 s cover the whole number and do not
        // restart with each byte.
        if (process::wait_readable(*out, deadline) != process::Readiness::Ready) break;
        char c;
        auto n = out->read_some(&c, 1);
        if (!n || *n == 0) break;
        number += c;
    }
    if (number.empty() || number.back() != '\n') {
        child->kill_tree();
        (void)child->wait();
        why = "Xvfb did not come up within 90 s";
        return nullptr;
    }
    // Drops the newline: "7\n" becomes display ":7".
    number.pop_back();
    return std::unique_ptr<XServer>(
        new XServer(std::make_unique<Process>(Process{std::move(*child)}), ":" + number));
}

XServer::XServer(std::unique_ptr<Process> process, std::string display)
    : process_(std::move(process)), display_(std::move(display)) {}

XServer::~XServer() {
    if (process_) {
        // The wait after the kill collects the exit status, so no zombie process stays behind.
        process_->child.kill_tree();
        (void)process_->child.wait();
    }
}

XdotoolRun run_xdotool(const std::vector<std::string>& args) {
    XdotoolRun run;
    auto out = process::run_and_capture(process::Command("xdotool").args(args), {{}, 10s, std::size_t{1} << 20});
    // A run that could not be carried out leaves its message in errors; a command that ran but
    // exited with a failure keeps both of its captured streams.
    if (!out.ok()) {
        run.errors = out.error().message;
        return run;
    }
    run.ok = out->status.success();
    run.output = out->standard_output;
    run.errors = out->standard_error;
    return run;
}

std::optional<platform::ui::Pixmap> pixmap_of_window_dump(const std::string& dump) {
    constexpr std::size_t kHeaderWords = 25;
    // The header fields read below go up to word 19, so a dump shorter than 25 words, or 100
    // bytes, is refused first.
    if (dump.size() < kHeaderWords * 4)
        return std::nullopt;
    auto word = [&](std::size_t index) { return big_endian_word(dump, index * 4); };
    const std::uint32_t header_size = word(0), format = word(2), width = word(4), height = word(5);
    const std::uint32_t byte_order = word(7), bits_per_pixel = word(11), bytes_per_line = word(12);
    const std::uint32_t colors = word(19);
    constexpr std::uint32_t kZPixmap = 2, kLeastSignificantFirst = 0;
    if (format != kZPixmap || bits_per_pixel != 32 || byte_order != kLeastSignificantFirst)
        return std::nullopt;
    // Pixels follow the header, whose length varies with the window name stored in it, and a
    // colour table of 12 bytes an entry. With a 107-byte header and 256 colours they begin at 107
    // + 3072 = 3179.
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
            // Dump rows may be padded, while the pixmap's are packed. With width 3 and 16 bytes a
            // line, pixel x = 1, y = 2 is read at pixels_at + 36 and written at 28.
            const std::size_t from = pixels_at + y * bytes_per_line + x * 4;
            const std::size_t to = (y * width + x) * 4;
            for (std::size_t channel = 0; channel < 3; ++channel)
                pixmap.bytes[to + channel] = static_cast<std::uint8_t>(dump[from + channel]);
            pixmap.bytes[to + 3] = 0xff;  // the dump's fourth byte is padding, not coverage
        }
    }
    return pixmap;
}

std::optional<platform::ui::Pixmap> window_picture(const std::string& window) {
    auto dump = process::run_and_capture(
        process::Command("xwd").args({"-silent", "-id", window}),
        process::RunBounds{{}, std::chrono::seconds(60), std::size_t{256} << 20});
    // A run that failed and an xwd that exited with an error both give an empty result, before any
    // parsing.
    if (!dump || !dump->status.success())
        return std::nullopt;
    return pixmap_of_window_dump(dump->standard_output);
}

}  // namespace testing_support
