/*
 * Sets up the fixture agents for the whole test process and gives tests the means to steer and
 * observe them. A global environment links the agents into a per-process folder and puts it first
 * on the agents' PATH; HiddenAgent renames a link there for a while. FakeAgents passes scenarios
 * in through files and reads back the records the agents append.
 */
#include "engine_test_support.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <unistd.h>

#include "agent/bridge/cli_env.hpp"
#include "base/env.hpp"

namespace vantorel::engine::testing {

namespace {

// The agents' PATH is fixed once per process: the fixture agents first, then the inherited PATH.
// The fixtures are linked into a folder of this process, so that a test can hide one of them.
class FixtureAgentsOnPath : public ::testing::Environment {
  public:
    void SetUp() override {
        std::filesystem::create_directories(agent_bin());
        for (const char* name : {"claude", "codex", "agent_fixture.py"}) {
            std::error_code ignored;
            std::filesystem::create_symlink(fixture_agent_bin() / name, agent_bin() / name, ignored);
        }
        const std::string inherited = vantorel_core::env_var("PATH").value_or("/usr/bin:/bin");
        ASSERT_TRUE(agent::preset_cli_path(agent_bin().string() + ":" + inherited))
            << "the agents' PATH was composed before the tests could fix it";
    }
    // remove_all deletes the links themselves and does not follow them, so the fixtures in the
    // source tree stay.
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(agent_bin(), ignored);
    }
};

// Registered during static initialization, ahead of RUN_ALL_TESTS. GoogleTest owns the object and
// deletes it.
[[maybe_unused]] ::testing::Environment* const fixture_agents_on_path =
    ::testing::AddGlobalTestEnvironment(new FixtureAgentsOnPath);

}  // namespace

std::filesystem::path fixture_agent_bin() {
    return std::filesystem::path(VANTOREL_SOURCE_DIR) / "libs" / "agent" / "tests" / "fixtures" / "cli" / "bin";
}

// The process id keeps test processes running side by side from sharing links, so hiding an agent
// in one does not affect another.
std::filesystem::path agent_bin() {
    return std::filesystem::path(VANTOREL_BINARY_DIR) / ("engine-test-agents-" + std::to_string(::getpid()));
}

// Throws if the link is not there, for example when the same agent is already hidden.
HiddenAgent::HiddenAgent(const std::string& name) : name_(name) {
    std::filesystem::rename(agent_bin() / name_, agent_bin() / (name_ + ".hidden"));
}
// Uses the error_code form because an exception leaving a destructor would end the process.
HiddenAgent::~HiddenAgent() {
    std::error_code ignored;
    std::filesystem::rename(agent_bin() / (name_ + ".hidden"), agent_bin() / name_, ignored);
}

// The closing call gives the predicate one last chance after the final sleep, and its only one
// when the limit is zero.
bool eventually(const std::function<bool()>& predicate, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return predicate();
}

// dir_ is declared before env_, so the folder exists when the variable is pointed at it.
FakeAgents::FakeAgents() : env_("VANTOREL_FAKE_AGENT_DIR", dir_.path().c_str()) {}

void FakeAgents::write_scenario(const std::string& agent, const nlohmann::json& scenario) const {
    testing_support::write_file(path() / (agent + ".json"), scenario.dump());
}

// Reads the file from the start on each call, so a line skipped as incomplete turns up in a later
// call. No file yet gives an empty list.
std::vector<nlohmann::json> FakeAgents::records() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(path() / "record.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        auto parsed = nlohmann::json::parse(line, nullptr, false);
        if (!parsed.is_discarded())  // a line still being written
            out.push_back(std::move(parsed));
    }
    return out;
}

std::vector<nlohmann::json> FakeAgents::starts() const {
    std::vector<nlohmann::json> out;
    for (auto& record : records()) {
        if (record.contains("start"))
            out.push_back(record);
    }
    return out;
}

std::vector<std::string> FakeAgents::input_lines() const {
    std::vector<std::string> out;
    for (auto& record : records()) {
        if (record.contains("stdin"))
            out.push_back(record["stdin"].get<std::string>());
    }
    return out;
}

}  // namespace vantorel::engine::testing
