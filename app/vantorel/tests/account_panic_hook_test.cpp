// The crash hook in a real failing program: one record per crash, and the program's usual report on standard
// error and its usual end, as without the hook.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "account/panic_hook.hpp"
#include "platform/process/self.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/store/json_file.hpp"

extern char** environ;

namespace vantorel::account {
namespace {

using testing_support::read_file;
using testing_support::ScopedEnv;
using testing_support::TempDir;

struct HelperRun {
    int wait_status = -1;
    std::string errors;
};

// Runs the crash helper with the configuration home `config` and waits for its end.
HelperRun run_helper(const TempDir& dir, const std::filesystem::path& config, std::vector<std::string> args) {
    ScopedEnv config_home("XDG_CONFIG_HOME", config.c_str());
    // In a sanitizer build the address sanitizer's own SIGSEGV handler would take the crash before the
    // program's; the helper leaves the signal to the program, as a release build does.
    ScopedEnv sanitizer("ASAN_OPTIONS", "handle_segv=0");
    const std::string program = std::string(VANTOREL_BINARY_DIR) + "/vantorel_crash_helper";
    const auto err_path = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    HelperRun run;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    waitpid(pid, &run.wait_status, 0);
    run.errors = read_file(err_path);
    return run;
}

std::vector<vantorel_core::Json> records_in(const std::filesystem::path& file) {
    std::vector<vantorel_core::Json> records;
    if (!std::filesystem::exists(file)) return records;
    std::string text = read_file(file);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        EXPECT_NE(end, std::string::npos) << "every record ends with a line feed";
        if (end == std::string::npos) break;
        auto record = vantorel_core::parse_json_strict(text.substr(start, end - start));
        EXPECT_TRUE(record) << text.substr(start, end - start);
        if (record) records.push_back(std::move(*record));
        start = end + 1;
    }
    return records;
}

TEST(PanicHookTest, EachCrashLeavesOneRecordAndEndsAsUsual) {
    struct Case {
        const char* failure;
        std::string message;
        std::string location;
        std::string report;  // a line of the usual report on standard error
    } cases[] = {
        {"throw", "worker gave up: 설정 없음", "std::runtime_error",
         "terminate called after throwing an instance of 'std::runtime_error'"},
        {"thrown-int", "panic", "int", "terminate called after throwing an instance of 'int'"},
        {"segv", "SIGSEGV", "SIGSEGV", ""},
        {"trap", "SIGTRAP", "SIGTRAP", ""},
        {"sys", "SIGSYS", "SIGSYS", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        TempDir dir;
        HelperRun plain = run_helper(dir, dir / "plain", {c.failure, "plain"});
        HelperRun hooked = run_helper(dir, dir / "hooked", {c.failure});

        EXPECT_EQ(hooked.wait_status, plain.wait_status);
        EXPECT_TRUE(WIFSIGNALED(plain.wait_status) || WIFEXITED(plain.wait_status));
        EXPECT_FALSE(WIFEXITED(plain.wait_status) && WEXITSTATUS(plain.wait_status) == 3) << "the helper did not fail";
        if (!c.report.empty()) {
            EXPECT_NE(plain.errors.find(c.report), std::string::npos) << plain.errors;
            EXPECT_NE(hooked.errors.find(c.report), std::string::npos) << hooked.errors;
        }
        EXPECT_TRUE(records_in(dir / "plain/vantorel/crash-pending.jsonl").empty());

        auto records = records_in(dir / "hooked/vantorel/crash-pending.jsonl");
        ASSERT_EQ(records.size(), 1u);
        const auto& record = records[0];
        std::vector<std::string> keys;
        for (const auto& item : record.items()) keys.push_back(item.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"errorType", "name", "message", "stack"}));
        EXPECT_EQ(record["errorType"], "panic");
        EXPECT_EQ(record["name"], "DesktopPanic");
        EXPECT_EQ(record["message"], c.message);
        const std::string stack = record["stack"].get<std::string>();
        EXPECT_EQ(stack.substr(0, c.location.size() + 1), c.location + "\n") << stack;
        EXPECT_GT(stack.size(), c.location.size() + 1) << "a backtrace follows the location";
    }
}

TEST(PanicHookTest, TheHookAddsToPendingRecords) {
    TempDir dir;
    const auto file = dir / "hooked/vantorel/crash-pending.jsonl";
    std::filesystem::create_directories(file.parent_path());
    report_panic(file, "earlier", "a.cpp:1:1", "frame");
    HelperRun hooked = run_helper(dir, dir / "hooked", {"segv"});
    auto records = records_in(file);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["stack"], "a.cpp:1:1\nframe");
    EXPECT_EQ(records[1]["message"], "SIGSEGV");
}

bool eventually(const std::function<bool()>& condition) {
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < deadline;) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A crash leaves its record and then ends what the program started: the command it keeps, the command's
// own helper, and one that left the command through a double fork into a session of its own. A stray
// breakpoint (SIGTRAP) and a refused system call (SIGSYS) are crashes like a bad access.
TEST(PanicHookTest, ACrashEndsEveryProcessTheProgramStarted) {
    const struct {
        const char* failure;
        int signal;
        const char* name;
    } cases[] = {{"segv-leaving", SIGSEGV, "SIGSEGV"}, {"trap-leaving", SIGTRAP, "SIGTRAP"},
                 {"sys-leaving", SIGSYS, "SIGSYS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        TempDir dir;
        HelperRun hooked = run_helper(dir, dir / "hooked", {c.failure, dir.path().string()});
        ASSERT_TRUE(WIFSIGNALED(hooked.wait_status)) << hooked.errors;
        EXPECT_EQ(WTERMSIG(hooked.wait_status), c.signal);
        const auto records = records_in(dir / "hooked/vantorel/crash-pending.jsonl");
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]["message"], c.name);
        for (const char* name : {"child.pid", "helper.pid", "double-fork.pid"}) {
            ASSERT_TRUE(std::filesystem::exists(dir / name)) << name;
            const int pid = std::stoi(read_file(dir / name));
            EXPECT_TRUE(eventually([&] { return !platform::process::process_running(pid); })) << name << " runs on";
        }
    }
}

// A program killed outright (SIGKILL, the out-of-memory killer) runs no handler at all; what it started
// itself dies with it all the same.
TEST(ProgramKilledTest, ItsDirectChildrenDieWithIt) {
    TempDir dir;
    HelperRun killed = run_helper(dir, dir / "hooked", {"kill-leaving", dir.path().string()});
    ASSERT_TRUE(WIFSIGNALED(killed.wait_status)) << killed.errors;
    EXPECT_EQ(WTERMSIG(killed.wait_status), SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(dir / "child.pid"));
    const int child = std::stoi(read_file(dir / "child.pid"));
    EXPECT_TRUE(eventually([&] { return !platform::process::process_running(child); })) << "the child runs on";
    // The command's own helpers had no chance to be ended; they are not the program's children.
    for (const char* name : {"helper.pid", "double-fork.pid"})
        if (std::filesystem::exists(dir / name)) ::kill(std::stoi(read_file(dir / name)), SIGKILL);
}

}  // namespace
}  // namespace vantorel::account
