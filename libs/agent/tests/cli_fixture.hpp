#pragma once
// Test support for the command-line agents: the fixture agents in tests/fixtures/cli/bin are the
// "claude" and "codex" that this test process finds (its agents' PATH is fixed to put them first),
// each test gets a folder for their scenario and record, and helpers wait for what they did.

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "testing/temp_dir.hpp"
#include "vantorel_core/log/log.hpp"

namespace agent::testing {

// The folder holding the fixture agents.
std::filesystem::path fixture_agent_bin();

// Polls until `predicate` holds or the limit passes; gives the last answer.
bool eventually(const std::function<bool()>& predicate,
                std::chrono::milliseconds limit = std::chrono::seconds(30));

// The scenario and record folder of one test, handed to the fixture agents through the environment.
class FakeAgentDir {
  public:
    FakeAgentDir();
    ~FakeAgentDir();
    const std::filesystem::path& path() const { return temp_.path(); }
    void write_scenario(const std::string& agent, const nlohmann::json& scenario) const;
    // Everything the agents recorded so far, one object per entry.
    std::vector<nlohmann::json> records() const;
    std::vector<nlohmann::json> starts() const;    // the "start" entries, in order
    std::vector<std::string> input_lines() const;  // every line the agents read, in order

  private:
    testing_support::TempDir temp_;
    testing_support::ScopedEnv env_;
};

// Whether a process is gone for good (no entry, or a zombie about to be collected by its parent).
bool process_ended(int pid);
// Whether any process still running has `parent` as its parent.
bool has_children(int parent);

// A thread-safe logger kept for the whole test process, since the agents' reader threads outlive the
// test that started them by a little. Installed while a Capture lives.
class SharedLog : public vantorel_core::log::Logger {
  public:
    static SharedLog& instance();
    bool enabled(vantorel_core::log::Level, std::string_view) const override { return true; }
    void write(vantorel_core::log::Level level, std::string_view target, std::string_view message) override;
    std::vector<std::string> lines() const;
    bool contains(const std::string& part) const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Installs SharedLog (cleared) for its lifetime; waits at the end until no agent reader runs.
class CaptureLog {
  public:
    CaptureLog();
    ~CaptureLog();
};

// Waits until every reader thread of the agents has ended.
bool readers_finished();

}  // namespace agent::testing
