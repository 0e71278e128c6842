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

#include "agent/bridge_event.hpp"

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

}  // namespace agent::testing
