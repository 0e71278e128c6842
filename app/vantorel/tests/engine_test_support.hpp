#pragma once
// Support for the agent engine's tests: the fixture command-line agents (this test program's agents'
// PATH puts them first), a scenario folder for them, polling, a root view reached directly, and made-up
// conversations.

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "root_view_host.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/store/chat_records.hpp"

namespace vantorel::engine::testing {

// The folder of the fixture agents "claude" and "codex".
std::filesystem::path fixture_agent_bin();

// The folder on the agents' PATH: links to the fixture agents, made for this test process.
std::filesystem::path agent_bin();
// Takes one agent off the PATH for its lifetime.
class HiddenAgent {
  public:
    explicit HiddenAgent(const std::string& name);
    ~HiddenAgent();
    HiddenAgent(const HiddenAgent&) = delete;
    HiddenAgent& operator=(const HiddenAgent&) = delete;

  private:
    std::string name_;
};

// Polls until `predicate` holds or the limit passes; gives the last answer.
bool eventually(const std::function<bool()>& predicate, std::chrono::milliseconds limit = std::chrono::seconds(30));

// `count` messages taking turns from the user, `tag` followed by their number: "m0", "m1", ….
inline std::vector<vantorel_core::ChatMessage> conversation(std::size_t count, const std::string& tag = "m") {
    std::vector<vantorel_core::ChatMessage> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({i % 2 == 0 ? vantorel_core::ChatRole::User : vantorel_core::ChatRole::Assistant,
                       tag + std::to_string(i)});
    return out;
}

// The scenario and record folder the fixture agents read from the environment.
class FakeAgents {
  public:
    FakeAgents();
    const std::filesystem::path& path() const { return dir_.path(); }
    void write_scenario(const std::string& agent, const nlohmann::json& scenario) const;
    std::vector<nlohmann::json> records() const;
    std::vector<nlohmann::json> starts() const;    // the agents' start records, in order
    std::vector<std::string> input_lines() const;  // every line the agents read, in order

  private:
    testing_support::TempDir dir_;
    testing_support::ScopedEnv env_;
};

// The view behind an entity, for tests that drive it directly on the test thread.
inline shell::RootView& view_of(const platform::ui::Entity<shell::RootView>& entity) {
    shell::RootView* view = nullptr;
    entity.update([&](shell::RootView& v, platform::ui::Context<shell::RootView>&) { view = &v; });
    return *view;
}

}  // namespace vantorel::engine::testing
