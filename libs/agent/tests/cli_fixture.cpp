/*
 * Provides what the agent tests share: a PATH with the fixture agents in front, a folder that
 * holds an agent's scenario and its record, process checks through /proc, and a log kept in
 * memory. The PATH is set by a global test environment, because it can be fixed just once per
 * process. Agents run as separate processes, so tests poll with eventually until the record or the
 * process state shows what they expect. A CaptureLog should surround the work it observes, as its
 * destructor waits for the CLI readers before it removes the log.
 */
#include "cli_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "agent/bridge/cli_env.hpp"
#include "base/env.hpp"
#include "bridge/cli_process.hpp"
#include "platform/process/self.hpp"

namespace agent::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The agents' PATH is fixed once per process; fix it before any test asks, with the fixture agents
// first and the inherited PATH after them (python3 and the tools the agents run).
class FixtureAgentsOnPath : public ::testing::Environment {
  public:
    void SetUp() override {
        const std::string inherited = vantorel_core::env_var("PATH").value_or("/usr/bin:/bin");
        ASSERT_TRUE(preset_cli_path(fixture_agent_bin().string() + ":" + inherited))
            << "the agents' PATH was composed before the tests could fix it";
        // As the program does: helpers that outlive their agent come back to this process.
        platform::process::become_child_subreaper();
    }
};

// Registered while static objects are set up, which is before the tests run. GoogleTest takes
// ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment* const fixture_agents_on_path =
    ::testing::AddGlobalTestEnvironment(new FixtureAgentsOnPath);

std::string level_name(vantorel_core::log::Level level) {
    switch (level) {
        case vantorel_core::log::Level::Error:
            return "error";
        case vantorel_core::log::Level::Warn:
            return "warn";
        case vantorel_core::log::Level::Info:
            return "info";
        default:
            return "debug";
    }
}

}  // namespace

fs::path fixture_agent_bin() {
    return fs::path(VANTOREL_TEST_FIXTURES) / "cli" / "bin";
}

// Checks about every 5 ms until the predicate holds or the limit has passed. The steady clock
// keeps a change of the system time from moving the deadline.
bool eventually(const std::function<bool()>& predicate, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    // One last check catches a change during the final sleep, and makes sure that a limit of zero
    // still asks once.
    return predicate();
}

// Members are built in the order of their declaration, so temp_ must be declared ahead of env_,
// which needs its path.
FakeAgentDir::FakeAgentDir() : env_("VANTOREL_FAKE_AGENT_DIR", temp_.path().c_str()) {}
FakeAgentDir::~FakeAgentDir() = default;

void FakeAgentDir::write_scenario(const std::string& agent, const nlohmann::json& scenario) const {
    testing_support::write_file(path() / (agent + ".json"), scenario.dump());
}

// Reads the whole file again on each call, so polling sees new records. Before the agent has
// written anything there is no file, and the result is empty.
std::vector<nlohmann::json> FakeAgentDir::records() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(path() / "record.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions turned off, a half-written line gives a discarded value instead of a
        // throw; a later call finds it complete.
        auto parsed = nlohmann::json::parse(line, nullptr, false);
        if (!parsed.is_discarded())
            out.push_back(std::move(parsed));  // a line still being written
    }
    return out;
}

std::vector<nlohmann::json> FakeAgentDir::starts() const {
    std::vector<nlohmann::json> out;
    for (auto& record : records()) {
        if (record.contains("start"))
            out.push_back(record);
    }
    return out;
}

std::vector<std::string> FakeAgentDir::input_lines() const {
    std::vector<std::string> out;
    for (auto& record : records()) {
        if (record.contains("stdin"))
            out.push_back(record["stdin"].get<std::string>());
    }
    return out;
}

namespace {

// The state letter and parent of /proc/<pid>/stat; none when the process is gone.
struct ProcStat {
    // Stays '?' if no state could be read, and process_ended then takes the process as still
    // running.
    char state = '?';
    int parent = 0;
};
std::optional<ProcStat> read_stat(const fs::path& stat_file) {
    std::string text;
    try {
        std::ifstream in(stat_file);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // The process ended between the open and the read (the read fails with "No such process").
        return std::nullopt;
    }
    // The command name stands in parentheses and may contain spaces and parentheses itself, so the
    // fields are read after the last one. "12 (a) b) S 1" leaves " S 1", which gives state S and
    // parent 1.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream rest(text.substr(close + 1));
    ProcStat stat;
    rest >> stat.state >> stat.parent;
    return stat;
}

}  // namespace

bool process_ended(int pid) {
    auto stat = read_stat(fs::path("/proc") / std::to_string(pid) / "stat");
    // A zombie has already exited and only waits for its parent to collect it, so it counts as
    // ended.
    return !stat || stat->state == 'Z';
}

// Counts direct children only. Since SetUp makes this process a subreaper, helpers whose agent has
// ended become its children and are found too.
bool has_children(int parent) {
    std::error_code error;
    // With an error code passed in, a /proc that cannot be opened gives an empty loop and the
    // answer false.
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A process may end between the listing and this read; it then has no stat and is passed
        // over.
        auto stat = read_stat(entry.path() / "stat");
        if (stat && stat->parent == parent && stat->state != 'Z')
            return true;
    }
    return false;
}

SharedLog& SharedLog::instance() {
    // Never deleted, so a thread that still logs while the program exits does not meet a destroyed
    // object.
    static SharedLog* const log = new SharedLog;
    return *log;
}

void SharedLog::write(vantorel_core::log::Level level, std::string_view target, std::string_view message) {
    std::lock_guard guard(mutex_);
    lines_.push_back(level_name(level) + " " + std::string(target) + " " + std::string(message));
}

// Returns a copy made under the lock, so the caller can go through it while other threads write.
std::vector<std::string> SharedLog::lines() const {
    std::lock_guard guard(mutex_);
    return lines_;
}

bool SharedLog::contains(const std::string& part) const {
    std::lock_guard guard(mutex_);
    for (const auto& line : lines_) {
        if (line.find(part) != std::string::npos)
            return true;
    }
    return false;
}

void SharedLog::clear() {
    std::lock_guard guard(mutex_);
    lines_.clear();
}

bool readers_finished() {
    return eventually([] { return running_cli_readers() == 0; });
}

CaptureLog::CaptureLog() {
    // Emptied before it is installed, so that lines from an earlier test are not taken for this
    // one's.
    SharedLog::instance().clear();
    vantorel_core::log::install(&SharedLog::instance());
}

CaptureLog::~CaptureLog() {
    // Readers may log until they end, so the log is removed only after this wait. EXPECT is used
    // because ASSERT returns from the function, which GoogleTest does not allow in a destructor,
    // and the removal must follow in either case.
    EXPECT_TRUE(readers_finished());
    vantorel_core::log::install(nullptr);
}

}  // namespace agent::testing
