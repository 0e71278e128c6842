#pragma once
// The bash tool: one shell command line in the project root with a time-out. Each output stream is
// read by a thread of its own that keeps only the two ends of the decoded text (and counts the rest),
// so a command that prints without end costs a bounded amount of memory while giving the same cut
// result as the whole output would.

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>

#include "agent/tools/result_cut.hpp"
#include "agent/tools/tools.hpp"

namespace agent {

// The waits of one call; tests shorten them.
struct ShellTimings {
    std::chrono::milliseconds poll{40};
    std::chrono::milliseconds kill_poll{50};
    std::chrono::milliseconds kill_grace{5000};
    // From SIGTERM to the kill when the command is stopped, times out or ends with the program.
    std::chrono::milliseconds stop_grace{500};
    std::chrono::milliseconds reader_wait{2000};
    // The clock the time-out is counted on (the steady clock when empty); a test moves it past the time-out
    // once the command's processes are there.
    std::function<std::chrono::steady_clock::time_point()> now;
};

struct ShellProgram {
    std::string program;
    std::string flag;  // "-c" for sh and dash, "-lc" for every other shell
};
// The shell named by SHELL (when set and valid UTF-8), else /bin/sh.
ShellProgram shell_program(const std::optional<std::string>& shell_variable);

// Clamped to 1000..600000; 120000 when absent.
std::chrono::milliseconds shell_timeout(const Json& arguments);

// Runs the command; when `stop` turns true (it is asked every poll), every command is ended, or the
// time-out passes, everything the command started, wherever it went, is asked to end and then killed,
// and the result says it was stopped or timed out.
ToolOutput run_shell_tool(const Json& arguments, const std::filesystem::path& root,
                          const ShellTimings& timings = ShellTimings{}, const std::function<bool()>& stop = {});

// Stops every command running now, as a stop of its turn would, and waits up to `limit` for all of
// them to end; false when some are still running then. For the program's end, so none outlives it.
bool end_shell_commands(std::chrono::milliseconds limit);

// Decodes a byte stream as UTF-8 (each invalid sequence becoming U+FFFD, exactly as
// vantorel_core::to_valid_utf8 does for the whole) and keeps only the ends of the decoded text.
class StreamCapture {
public:
    static constexpr std::size_t kEndBytes = 32 * 1024;

    void feed(std::string_view bytes);
    EndsOfText finish();

private:
    void emit(std::string_view decoded);

    std::string carry_;
    bool swallowing_ = false;  // inside a run of continuation bytes already shown as one U+FFFD
    EndsOfText ends_;
};

struct ReaderOutput {
    EndsOfText text;
    bool incomplete = false;
};

// Waits for one reader's text until `wait` after the call; none by then (or a reader gone without
// sending) gives an empty text with `incomplete` set. The receiving end is released either way.
ReaderOutput join_output_reader(std::future<EndsOfText> receiver,
                                std::chrono::milliseconds wait = std::chrono::milliseconds{2000});

}  // namespace agent
