#pragma once
// Test support: events written one per line as readable text, and the scenario files that pair recorded
// agent output lines with the events each must give.
//
// Scenario file format: a line "> LINE" holds one output line of the agent (everything after "> ",
// verbatim); the lines after it, up to the next "> ", are the events it must give, one per line, as
// dump_event writes them. Lines beginning with "#" and blank lines are ignored.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/bridge/bridge_event.hpp"
#include "vantorel_core/log/log.hpp"

namespace agent::testing {

std::string dump_event(const BridgeEvent& event);
std::string dump_events(const BridgeEvents& events);  // one line per event, each ending in '\n'

struct ScenarioCase {
    int line_number = 0;
    std::string input;
    std::string expected;  // dump_events form
};

std::vector<ScenarioCase> read_scenario(const std::filesystem::path& path);

// Feeds every case of the scenario file (relative to the fixture folder) to `parse` and expects the
// dumped events; a failure names the file and line of the case.
void expect_scenario(const std::string& relative_path,
                     const std::function<BridgeEvents(std::string_view)>& parse);

// Installs itself as the process logger for its lifetime and keeps "<level> <target> <message>" lines
// of the records at or above `threshold`.
class LogRecorder : public vantorel_core::log::Logger {
  public:
    explicit LogRecorder(vantorel_core::log::Level threshold = vantorel_core::log::Level::Trace);
    ~LogRecorder() override;
    bool enabled(vantorel_core::log::Level level, std::string_view target) const override;
    void write(vantorel_core::log::Level level, std::string_view target, std::string_view message) override;
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    vantorel_core::log::Level threshold_;
    std::vector<std::string> lines_;
};

}  // namespace agent::testing
