#pragma once
// The logging facade every component writes through: records with a level and a module target.
// With no logger installed (the MCP server mode) every record is dropped at the cost of one load.

#include <fmt/core.h>

#include <atomic>
#include <string_view>
#include <utility>

namespace vantorel_core::log {

enum class Level { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// The installed back end: decides which records pass and writes them.
class Logger {
public:
    virtual ~Logger() = default;
    virtual bool enabled(Level level, std::string_view target) const = 0;
    virtual void write(Level level, std::string_view target, std::string_view message) = 0;
};

// Installs the process-wide logger (nullptr removes it). The logger must outlive every log call.
void install(Logger* logger);
Logger* installed();

inline bool enabled(Level level, std::string_view target) {
    Logger* logger = installed();
    return logger != nullptr && logger->enabled(level, target);
}

template <class... Args>
void record(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    Logger* logger = installed();
    if (logger == nullptr || !logger->enabled(level, target)) return;
    logger->write(level, target, fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    record(Level::Error, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    record(Level::Warn, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    record(Level::Info, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    record(Level::Debug, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void trace(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    record(Level::Trace, target, format, std::forward<Args>(args)...);
}

}  // namespace vantorel_core::log
