/*
 * Formats log records and sends them to standard error and to a log file of limited size.
 * init_logging sets this up once: it builds a filter from the environment, joins it to a LogWriter
 * in a ProcessLogger and installs that. The filter answers enabled(), while write() formats
 * whatever it is given and passes the line on under a mutex. The writer counts the bytes in its
 * file and rotates before a line would take it past the limit. Without a usable file, lines still
 * reach standard error.
 */
#include "vantorel_core/log/logging.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <limits>
#include <mutex>

#include "base/env.hpp"
#include "platform/process/regular_file.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel_core {

// Without XDG_DATA_HOME the base is .local/share under HOME, and without HOME the same under the
// working directory: HOME=/home/u gives /home/u/.local/share/vantorel/vantorel.log.
std::filesystem::path log_file_path() {
    std::filesystem::path base;
    if (auto xdg = env_var("XDG_DATA_HOME"))
        base = *xdg;
    else
        base = std::filesystem::path(env_var("HOME").value_or(".")) / ".local" / "share";
    return base / "vantorel" / "vantorel.log";
}

// The caller owns the returned stream, which is null when the file could not be opened. The length
// counts what earlier runs left in the file, since it is opened for appending.
OpenedLogFile open_log_file(const std::filesystem::path& path) {
    if (path.has_parent_path()) {
        std::error_code ignored;
        // A failure here needs no handling of its own: the open below then fails too and yields a
        // null stream.
        std::filesystem::create_directories(path.parent_path(), ignored);
    }
    OpenedLogFile opened;
    // A named pipe at the path would hold the program at its start until a reader came: only a regular file
    // is written, and without it the log goes to the standard error alone.
    const int fd = platform::process::open_regular_file(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    opened.file = fd < 0 ? nullptr : ::fdopen(fd, "a");
    // fdopen takes over the descriptor when it succeeds; after a failure it is still ours to
    // close.
    if (fd >= 0 && opened.file == nullptr) ::close(fd);
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    // On error file_size returns the largest possible value, which would force a rotation at the
    // next write, so 0 is used instead.
    opened.length = error ? 0 : size;
    return opened;
}

LogWriter::LogWriter(std::filesystem::path path) : path_(std::move(path)) {
    OpenedLogFile opened = open_log_file(path_);
    file_ = opened.file;
    written_ = opened.length;
}

LogWriter::~LogWriter() {
    if (file_ != nullptr) std::fclose(file_);
}

// Keeps one older file: vantorel.log becomes vantorel.log.1, replacing the one from the rotation
// before. The old stream follows the renamed file until it is closed, and the count restarts from
// the length of whatever now stands at path_.
void LogWriter::rotate() {
    std::filesystem::path moved = path_;
    moved.replace_extension("log.1");
    std::error_code ignored;
    std::filesystem::rename(path_, moved, ignored);
    OpenedLogFile opened = open_log_file(path_);
    if (file_ != nullptr) std::fclose(file_);
    file_ = opened.file;
    written_ = opened.length;
}

void LogWriter::write(std::string_view chunk) {
    // stdio's stream lock keeps a record from interleaving with other output on standard error.
    std::fwrite(chunk.data(), 1, chunk.size(), stderr);
    std::fflush(stderr);

    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // The sum stops at the maximum instead of wrapping round to a small number, which would hide
    // that the limit is passed. With written_ at max - 10 and a chunk of 20 bytes, max - 20 is
    // below written_, so the result is max.
    const std::uint64_t after = written_ > max - chunk.size() ? max : written_ + chunk.size();
    // Rotation comes before the write, so a record is not split between two files. A chunk larger
    // than the limit still goes whole into the new file.
    if (after > log_size_limit) {
        rotate();
        if (file_ == nullptr) return;
    }
    if (file_ == nullptr) return;
    std::size_t done = 0;
    // fwrite may take part of the chunk, so the loop goes on from `done`. An interrupted call is
    // retried after its error flag is cleared; another failure drops the rest of the record.
    while (done < chunk.size()) {
        std::size_t n = std::fwrite(chunk.data() + done, 1, chunk.size() - done, file_);
        if (n == 0) {
            if (errno == EINTR) {
                std::clearerr(file_);
                continue;
            }
            break;
        }
        done += n;
    }
    std::fflush(file_);
    // Added up again rather than taken from `after`, because rotate() may have changed written_ in
    // between.
    written_ = written_ > max - chunk.size() ? max : written_ + chunk.size();
}

namespace {

// The number is the highest level let through, on the scale that format_log_record uses for its
// names: 1 is ERROR, 5 is TRACE. "off" gives 0, below them all.
std::optional<int> parse_level(std::string_view text) {
    const std::string lower = to_lower(text);
    if (lower == "off") return 0;
    if (lower == "error") return 1;
    if (lower == "warn") return 2;
    if (lower == "info") return 3;
    if (lower == "debug") return 4;
    if (lower == "trace") return 5;
    return std::nullopt;
}

bool looks_like_target(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-' || c == '.'))
            return false;
    return true;
}

}  // namespace

// Takes comma-separated directives: a bare level sets the overall level, a bare target lets
// everything of that target through, and target=level sets a limit. "warn,p2p=debug,ui" gives
// overall 2, p2p 4 and ui 5. Level names are tried first, so a bare "info" is a level and not a
// target. A malformed directive is reported and skipped while the others stand.
LogFilter LogFilter::parse(std::string_view text) {
    LogFilter filter;
    std::size_t start = 0;
    // The bound includes text.size() so that empty text or a trailing comma yields one last empty
    // piece, which is skipped; after the final piece `start` is size + 1 and the loop ends.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        std::string_view directive = trim(text.substr(start, comma - start));
        start = comma + 1;
        if (directive.empty()) continue;
        std::size_t equals = directive.find('=');
        if (equals == std::string_view::npos) {
            if (auto level = parse_level(directive)) {
                // An empty target marks the overall level. "=warn" cannot produce one, since
                // looks_like_target refuses empty text.
                filter.directives_.push_back({"", *level});
            } else if (looks_like_target(directive)) {
                filter.directives_.push_back({std::string(directive), 5});
            } else {
                std::fprintf(stderr, "warning: invalid logging directive '%.*s', ignoring it\n",
                             static_cast<int>(directive.size()), directive.data());
            }
            continue;
        }
        std::string_view target = trim(directive.substr(0, equals));
        auto level = parse_level(trim(directive.substr(equals + 1)));
        if (!level || !looks_like_target(target)) {
            std::fprintf(stderr, "warning: invalid logging directive '%.*s', ignoring it\n",
                         static_cast<int>(directive.size()), directive.data());
            continue;
        }
        filter.directives_.push_back({std::string(target), *level});
    }
    return filter;
}

LogFilter LogFilter::default_filter() {
    // The peer-to-peer endpoint is held to warnings (its network report to errors), span records to errors.
    return parse("info,p2p=warn,p2p::net_report=error,p2p::socket=warn,tracing::span=error");
}

// With the default filter, a warning from "p2p::net_report" matches both "p2p" (2) and
// "p2p::net_report" (1); the longer one decides and the warning is held back. Prefixes are
// compared by characters, not by "::" parts, so "p2p" also covers "p2pool".
bool LogFilter::enabled(log::Level level, std::string_view target) const {
    // The longest matching target prefix decides (the later directive on a tie); then the overall level;
    // with neither, only errors pass.
    const Directive* best = nullptr;
    const Directive* overall = nullptr;
    for (const Directive& d : directives_) {
        if (d.target.empty()) {
            overall = &d;
        } else if (target.substr(0, d.target.size()) == d.target &&
                   (best == nullptr || d.target.size() >= best->target.size())) {
            best = &d;
        }
    }
    const int max_level = best ? best->max_level : overall ? overall->max_level : 1;
    return static_cast<int>(level) <= max_level;
}

std::string format_log_record(std::chrono::system_clock::time_point time, log::Level level, std::string_view target,
                              std::string_view message, LogColour colour) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    // The reentrant form is needed because ProcessLogger::write formats before it takes its lock.
    gmtime_r(&seconds, &utc);
    static constexpr const char* names[] = {"", "ERROR", "WARN", "INFO", "DEBUG", "TRACE"};
    static constexpr const char* colours[] = {"", "\x1b[31m", "\x1b[33m", "\x1b[32m", "\x1b[34m", "\x1b[36m"};
    const int index = static_cast<int>(level);
    std::string level_text = fmt::format("{:<5}", names[index]);
    // Colour goes on after the padding; otherwise the escape bytes would count towards the five
    // columns.
    if (colour == LogColour::Always) level_text = std::string(colours[index]) + level_text + "\x1b[0m";
    // Further lines of a message are indented by four spaces, so that a line beginning with "["
    // normally marks a new record.
    std::string indented;
    indented.reserve(message.size());
    for (char c : message) {
        indented += c;
        if (c == '\n') indented += "    ";
    }
    return fmt::format("[{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z {} {}] {}\n", utc.tm_year + 1900, utc.tm_mon + 1,
                       utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, level_text, target, indented);
}

namespace {

class ProcessLogger final : public log::Logger {
public:
    ProcessLogger(LogFilter filter, LogColour colour, std::filesystem::path path)
        : filter_(std::move(filter)), colour_(colour), writer_(std::move(path)) {}

    bool enabled(log::Level level, std::string_view target) const override { return filter_.enabled(level, target); }

    void write(log::Level level, std::string_view target, std::string_view message) override {
        std::string line = format_log_record(std::chrono::system_clock::now(), level, target, message, colour_);
        // The lock covers the writer's byte count and rotation as well as the output; the filter
        // and the colour stay as constructed and are read without it.
        std::lock_guard lock(mutex_);
        writer_.write(line);
    }

private:
    LogFilter filter_;
    LogColour colour_;
    std::mutex mutex_;
    LogWriter writer_;
};

}  // namespace

// Later calls do nothing, and a logger installed beforehand is left in place.
void init_logging() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (log::installed() != nullptr) return;
        auto filter_text = env_var("VANTOREL_LOG");
        LogFilter filter = filter_text ? LogFilter::parse(*filter_text) : LogFilter::default_filter();
        LogColour colour = env_var("VANTOREL_LOG_STYLE") == std::optional<std::string>("always") ? LogColour::Always
                                                                                                  : LogColour::Never;
        // Lives for the whole process: records may be written from any thread until exit.
        static ProcessLogger* logger = new ProcessLogger(std::move(filter), colour, log_file_path());
        // Comes last, since other threads may use the logger from the moment it is published.
        log::install(logger);
    });
}

}  // namespace vantorel_core
