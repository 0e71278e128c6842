// The end of everything the program started: a finished command's helpers that left its group, its pipes
// and its environment, a kept server's own helper and one that ignores SIGTERM all end; one started to
// outlive the program, and what it starts, stay.

#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <chrono>
#include <string_view>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/command.hpp"
#include "platform/process/descendants.hpp"
#include "platform/process/self.hpp"
#include "testing/temp_dir.hpp"

namespace platform::process {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool eventually(const std::function<bool()>& condition) {
    for (auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;) {
        if (condition()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

Child start_shell(const fs::path& folder, const std::string& script, Lifetime lifetime = Lifetime::Program) {
    Command command("/bin/sh");
    command.arg("-c").arg(script).working_dir(folder).lifetime(lifetime);
    auto child = command.spawn();
    EXPECT_TRUE(child.ok());
    return std::move(*child);
}

int pid_in(const fs::path& file) { return std::stoi(testing_support::read_file(file)); }

TEST(EveryDescendantTest, EndsWhatLeftItsParentAndSparesWhatWasStartedToOutliveTheProgram) {
    ASSERT_TRUE(become_child_subreaper());
    testing_support::TempDir dir;
    // Each helper writes its id through a temporary name, so a file that exists is whole.
    const char* const helpers = R"(
setsid sleep 70 >/dev/null 2>&1 & echo $! > setsid.tmp; mv setsid.tmp setsid.pid
nohup sleep 71 >/dev/null 2>&1 & echo $! > nohup.tmp; mv nohup.tmp nohup.pid
python3 -c '
import os, time
if os.fork() == 0:
    os.setsid()
    if os.fork() == 0:
        open("double-fork.tmp", "w").write(str(os.getpid()))
        os.rename("double-fork.tmp", "double-fork.pid")
        time.sleep(72)
    os._exit(0)
os.wait()
' >/dev/null 2>&1
env -i /bin/sh -c 'sleep 73 >/dev/null 2>&1 & echo $! > env-i.tmp; mv env-i.tmp env-i.pid'
sh -c "trap '' TERM; echo \$\$ > stubborn.tmp; mv stubborn.tmp stubborn.pid; while :; do sleep 1; done" >/dev/null 2>&1 &
)";
    // The command ends at once; what it started runs on, the program's own now.
    Child command = start_shell(dir.path(), helpers);
    auto ended = command.wait_for(60s);
    ASSERT_TRUE(ended.ok());
    ASSERT_TRUE(ended->has_value());
    Child server = start_shell(dir.path(), "sleep 83 >/dev/null 2>&1 & echo $! > server-child.tmp; "
                                           "mv server-child.tmp server-child.pid; exec sleep 84");
    Child outliving = start_shell(dir.path(), "sleep 85 >/dev/null 2>&1 & echo $! > outliving-child.tmp; "
                                              "mv outliving-child.tmp outliving-child.pid; exec sleep 86",
                                  Lifetime::Independent);
    const std::vector<std::string> ended_names = {"setsid.pid", "nohup.pid",        "double-fork.pid",
                                                  "env-i.pid",  "server-child.pid", "stubborn.pid"};
    for (const std::string& name : ended_names)
        ASSERT_TRUE(eventually([&] { return fs::exists(dir / name); })) << name;
    ASSERT_TRUE(eventually([&] { return fs::exists(dir / "outliving-child.pid"); }));
    for (const std::string& name : ended_names) ASSERT_TRUE(process_running(pid_in(dir / name))) << name;
    // The outliving one is looked at once its shell has become its sleep: in the middle of that exec its
    // environment, which marks it as meant to outlive the program, cannot be read.
    ASSERT_TRUE(eventually([&] {
        return testing_support::read_file("/proc/" + std::to_string(outliving.id()) + "/comm") == "sleep\n";
    }));

    end_every_descendant(200ms);

    // The kill is sent; the processes are gone once the system has delivered it.
    for (const std::string& name : ended_names)
        EXPECT_TRUE(eventually([&] { return !process_running(pid_in(dir / name)); })) << name << " runs on";
    EXPECT_TRUE(eventually([&] { return !process_running(server.id()); })) << "the server";
    EXPECT_TRUE(process_running(outliving.id()));
    EXPECT_TRUE(process_running(pid_in(dir / "outliving-child.pid")));
    // Nothing ended stays a zombie of the program.
    collect_orphans();
    EXPECT_TRUE(eventually([&] {
        for (const std::string& name : ended_names)
            if (::kill(pid_in(dir / name), 0) == 0) return false;
        return true;
    }));

    ::kill(pid_in(dir / "outliving-child.pid"), SIGKILL);
    outliving.kill();
}

// One way a command's helper can be shaped; `script` runs in the folder and leaves a file `<name>.pid` for
// each of `names`, written whole, once the shape is complete.
struct Shape {
    const char* name;
    const char* script;
    std::vector<std::string> names;
    const char* zombie_state_leader = nullptr;  // one of `names` whose leader thread has ended first
};
// Printed by its case's name in test names and failure messages, not as the struct's bytes.
[[maybe_unused]] void PrintTo(const Shape& c, std::ostream* out) { *out << c.name; }

const Shape kShapes[] = {
    // The process's main thread has ended while another thread runs on: the leader shows 'Z', yet the
    // process is alive and started a child of its own.
    {"exited thread-group leader", R"(python3 -c '
import ctypes, os, subprocess, threading, time
def run():
    child = subprocess.Popen(["sleep", "74"])
    open("leader-child.tmp", "w").write(str(child.pid))
    os.rename("leader-child.tmp", "leader-child.pid")
    open("leader.tmp", "w").write(str(os.getpid()))
    os.rename("leader.tmp", "leader.pid")
    time.sleep(75)
threading.Thread(target=run).start()
while not os.path.exists("leader.pid"):
    time.sleep(0.01)
ctypes.CDLL(None).pthread_exit(None)
' >/dev/null 2>&1 &)",
     {"leader", "leader-child"},
     "leader"},
    {"renamed by exec -a", R"(bash -c 'exec -a renamed sleep 76' >/dev/null 2>&1 & echo $! > renamed.tmp; mv renamed.tmp renamed.pid)",
     {"renamed"}},
    {"disowned", R"(bash -c 'sleep 77 >/dev/null 2>&1 & echo $! > disowned.tmp; mv disowned.tmp disowned.pid; disown')",
     {"disowned"}},
};

bool zombie_state(int pid) {
    const std::string stat = testing_support::read_file("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

class EveryShape : public ::testing::TestWithParam<Shape> {};

TEST_P(EveryShape, IsEndedWithWhatItStarted) {
    const Shape& shape = GetParam();
    ASSERT_TRUE(become_child_subreaper());
    testing_support::TempDir dir;
    Child command = start_shell(dir.path(), shape.script);
    for (const std::string& name : shape.names)
        ASSERT_TRUE(eventually([&] { return fs::exists(dir / (name + ".pid")); })) << name;
    if (shape.zombie_state_leader != nullptr) {
        const fs::path leader = dir / (std::string(shape.zombie_state_leader) + ".pid");
        ASSERT_TRUE(eventually([&] { return zombie_state(pid_in(leader)); }));
    }
    for (const std::string& name : shape.names) ASSERT_TRUE(process_running(pid_in(dir / (name + ".pid")))) << name;

    end_every_descendant(200ms);

    for (const std::string& name : shape.names)
        EXPECT_TRUE(eventually([&] { return !process_running(pid_in(dir / (name + ".pid"))); })) << name << " runs on";
}

INSTANTIATE_TEST_SUITE_P(Shapes, EveryShape, ::testing::ValuesIn(kShapes), [](const auto& info) {
    std::string name;
    for (const char c : std::string_view(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

}  // namespace
}  // namespace platform::process
