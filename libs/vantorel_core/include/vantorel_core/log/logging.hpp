#pragma once
// The process logger of the windowed run mode: a target/level filter from VANTOREL_LOG, every record written
// to standard error and appended to "vantorel.log" in the user's data home, rotated once at 4 MiB.
// The colour style comes from VANTOREL_LOG_STYLE ("always" colours the level; anything else is plain).

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantorel_core/log/log.hpp"

namespace vantorel_core {

constexpr std::uint64_t log_size_limit = 0x400000;  // 4 MiB

// XDG_DATA_HOME, else $HOME/.local/share, else ./.local/share; then vantorel/vantorel.log.
std::filesystem::path log_file_path();

struct OpenedLogFile {
    std::FILE* file = nullptr;  // nullptr when it could not be opened
    std::uint64_t length = 0;
};
// Creates the parent folders (ignoring errors) and opens the file for appending.
OpenedLogFile open_log_file(const std::filesystem::path& path);

// The output stream of the logger: each record is one chunk, copied to standard error and appended to the
// file, which is moved aside to "vantorel.log.1" when a chunk would take it past the size limit.
class LogWriter {
public:
    explicit LogWriter(std::filesystem::path path);
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    void write(std::string_view chunk);
    std::uint64_t written() const { return written_; }

private:
    void rotate();

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    std::uint64_t written_ = 0;
};

// Comma-separated directives: a level ("info"), or a target prefix with "=level"; a bare target enables all
// of its levels. The longest matching target prefix decides.
class LogFilter {
public:
    // Bad directives are skipped, each with a warning on standard error.
    static LogFilter parse(std::string_view text);
    static LogFilter default_filter();
    bool enabled(log::Level level, std::string_view target) const;

private:
    struct Directive {
        std::string target;  // empty for the overall level
        int max_level;       // 0 switches the target off
    };
    std::vector<Directive> directives_;
};

enum class LogColour { Never, Always };

// One record as a line: "[2026-12-15T03:33:27Z INFO  vantorel] message\n", further lines indented by four.
std::string format_log_record(std::chrono::system_clock::time_point time, log::Level level, std::string_view target,
                              std::string_view message, LogColour colour);

// Installs the process logger (once; a second call does nothing).
void init_logging();

}  // namespace vantorel_core
