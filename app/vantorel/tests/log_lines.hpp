/*
 * Swaps a recording logger in for the installed one on construction and puts the old one back on
 * destruction, so nested instances must end in reverse order. Writers and readers share one mutex,
 * and readers return copies, so a test can inspect the lines while other threads still log.
 */
#pragma once
// Captures every log line written while it lives (all levels and targets), for tests that check what a
// step logs.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "vantorel_core/log/log.hpp"

namespace vantorel::testing {

class LogLines : public vantorel_core::log::Logger {
  public:
    struct Line {
        vantorel_core::log::Level level;
        std::string target;
        std::string message;
    };

    LogLines() : previous_(vantorel_core::log::installed()) { vantorel_core::log::install(this); }
    ~LogLines() override { vantorel_core::log::install(previous_); }
    // A copy's destructor would reinstall the previous logger while the original still records.
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    bool enabled(vantorel_core::log::Level, std::string_view) const override { return true; }
    void write(vantorel_core::log::Level level, std::string_view target, std::string_view message) override {
        std::lock_guard lock(mutex_);
        // The views are copied into strings because their text may not outlive the call.
        lines_.push_back({level, std::string(target), std::string(message)});
    }

    std::vector<Line> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // The messages that contain `part`.
    std::vector<std::string> containing(std::string_view part) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const Line& line : lines_)
            if (line.message.find(part) != std::string::npos) out.push_back(line.message);
        return out;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

  private:
    // Not owned; it must outlive this object, whose destructor reinstalls it.
    vantorel_core::log::Logger* previous_;
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

}  // namespace vantorel::testing
