#include "platform/process/child.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>
#include <thread>

#include "platform/process/command.hpp"
#include "platform/process/run.hpp"
#include "platform/process/self.hpp"
#include "process_table.hpp"
#include "testing/temp_dir.hpp"

namespace platform::process {
namespace {

using namespace std::chrono_literals;

// Gone for good: no entry in the process table, or a zombie whose parent is about to collect it.
bool has_ended(pid_t pid) {
    auto info = detail::read_process(pid);
    return !info || info->state == 'Z';
}

bool is_gone(pid_t pid) {
    return !detail::read_process(pid).has_value();
}

template <class Predicate>
bool eventually(Predicate predicate, std::chrono::milliseconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return predicate();
}

Child start(Command command) {
    auto child = command.spawn();
    EXPECT_TRUE(child.ok()) << (child.ok() ? "" : child.error().message);
    return std::move(child).value();
}

// Kills, when it goes, those of the processes that a failed test left running.
struct KillAtEnd {
    const std::vector<pid_t>& ids;
    ~KillAtEnd() {
        for (pid_t id : ids) {
            if (!has_ended(id))
                ::kill(id, SIGKILL);
        }
    }
};

std::string read_all(std::optional<ReadPipe> pipe) {
    EXPECT_TRUE(pipe.has_value());
    return read_to_end(*pipe).bytes;
}

TEST(SpawnTest, PassesArgumentsAsTheyAreWithoutAShell) {
    auto child =
        start(Command("printf").args({"%s|", "a b", "$HOME", "*", "; echo no"}).standard_output(Stdio::Pipe));
    EXPECT_EQ(read_all(child.take_stdout()), "a b|$HOME|*|; echo no|");
    auto status = child.wait();
    ASSERT_TRUE(status.ok());
    EXPECT_TRUE(status->success());
}

TEST(SpawnTest, SetsWorkingDirectoryAndChangesTheEnvironmentInOrder) {
    testing_support::TempDir temp;
    testing_support::ScopedEnv inherited("VANTOREL_TEST_INHERITED", "kept");
    testing_support::ScopedEnv removed("VANTOREL_TEST_REMOVED", "present");
    Command command("sh");
    command
        .args({"-c",
               "pwd; echo \"$VANTOREL_TEST_INHERITED $VANTOREL_TEST_SET ${VANTOREL_TEST_REMOVED-unset}\""})
        .working_dir(temp.path())
        .env("VANTOREL_TEST_SET", "first")
        .env("VANTOREL_TEST_SET", "second")
        .env_remove("VANTOREL_TEST_REMOVED")
        .standard_output(Stdio::Pipe);
    EXPECT_EQ(command.child_env("VANTOREL_TEST_SET"), "second");
    EXPECT_EQ(command.child_env("VANTOREL_TEST_REMOVED"), std::nullopt);
    auto child = start(command);
    EXPECT_EQ(read_all(child.take_stdout()),
              std::filesystem::canonical(temp.path()).string() + "\nkept second unset\n");
    EXPECT_TRUE(child.wait()->success());
}

TEST(SpawnTest, LooksTheProgramUpOnTheChildsPath) {
    testing_support::TempDir temp;
    testing_support::write_file(temp / "bin/greet", "#!/bin/sh\necho hello from greet\n");
    std::filesystem::permissions(temp / "bin/greet", std::filesystem::perms::owner_all);
    auto found = run_and_capture(Command("greet").env("PATH", (temp / "bin").string()),
                                 {{}, std::chrono::seconds(120), 1024});
    ASSERT_TRUE(found.ok()) << found.error().message;
    EXPECT_EQ(found->standard_output, "hello from greet\n");

    auto missing = Command("greet").spawn();
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_NE(missing.error().message.find("No such file or directory"), std::string::npos);
}

TEST(SpawnTest, FailsForAMissingWorkingDirectory) {
    testing_support::TempDir temp;
    auto child = Command("true").working_dir(temp / "absent").spawn();
    ASSERT_FALSE(child.ok());
    EXPECT_EQ(child.error().code, ENOENT);
}

TEST(SpawnTest, NullAndPipedStreams) {
    auto child = start(Command("sh")
                           .args({"-c", "cat; echo to-error >&2"})
                           .standard_input(Stdio::Null)
                           .standard_output(Stdio::Pipe)
                           .standard_error(Stdio::Pipe));
    EXPECT_FALSE(child.take_stdin().has_value());
    EXPECT_EQ(read_all(child.take_stdout()), "");
    EXPECT_EQ(read_all(child.take_stderr()), "to-error\n");
    EXPECT_FALSE(child.take_stderr().has_value());  // given out once
    EXPECT_TRUE(child.wait()->success());
}

TEST(SpawnTest, TheChildLeadsItsOwnProcessGroupUnlessTold) {
    auto own = start(Command("sleep").arg("10"));
    auto inherited = start(Command("sleep").arg("10").process_group(ProcessGroup::Inherit));
    EXPECT_EQ(detail::read_process(own.id())->group, own.id());
    EXPECT_EQ(detail::read_process(inherited.id())->group, ::getpgrp());
    own.kill();
    inherited.kill();
    EXPECT_EQ(own.wait()->signal(), SIGKILL);
    EXPECT_EQ(inherited.wait()->signal(), SIGKILL);
}

TEST(SpawnTest, PipesDoNotLeakIntoOtherChildren) {
    // If the input pipe of `cat` leaked into the second child, cat would never see its input end.
    auto cat = start(Command("cat").standard_input(Stdio::Pipe).standard_output(Stdio::Pipe));
    auto bystander = start(Command("sleep").arg("30"));
    std::optional<WritePipe> input = cat.take_stdin();
    ASSERT_TRUE(input->write_all("x").ok());
    input.reset();
    auto ended = cat.wait_for(30s);
    ASSERT_TRUE(ended.ok());
    EXPECT_TRUE(ended->has_value()) << "cat did not see the end of its input";
    bystander.kill();
    ASSERT_TRUE(bystander.wait().ok());
}

// A read that fails after the open (a directory here; a process that ends between the open and the read of its
// stat file fails the same way, with ESRCH) gives nothing: the process-tree walk must not end the program.
TEST(ProcessTable, AReadThatFailsAfterTheOpenGivesNothing) {
    EXPECT_EQ(detail::read_proc_file("/proc/self"), std::nullopt);
    EXPECT_EQ(detail::read_proc_file("/proc/self/no-such-file"), std::nullopt);
    const std::optional<std::string> stat = detail::read_proc_file("/proc/self/stat");
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->substr(0, stat->find(' ')), std::to_string(::getpid()));

    auto ended = start(Command("true"));
    const pid_t pid = ended.id();
    ASSERT_TRUE(ended.wait());
    EXPECT_EQ(detail::read_process(pid), std::nullopt);
}

TEST(WaitTest, ReportsExitCodesAndSignals) {
    struct Case {
        std::string script;
        ExitStatus expected;
    };
    const std::vector<Case> cases = {
        {"exit 0", ExitStatus::exited(0)},
        {"exit 3", ExitStatus::exited(3)},
        {"kill -TERM $$", ExitStatus::killed_by(SIGTERM)},
    };
    for (const auto& c : cases) {
        auto child = start(Command("sh").args({"-c", c.script}));
        auto status = child.wait();
        ASSERT_TRUE(status.ok());
        EXPECT_EQ(*status, c.expected) << c.script;
        EXPECT_EQ(status->success(), c.expected.code() == 0) << c.script;
        // Asking again gives the same status, the child being reaped only once.
        EXPECT_EQ(child.try_wait()->value(), c.expected) << c.script;
    }
}

TEST(WaitTest, TryWaitAndWaitForDoNotBlockPastTheirLimit) {
    auto child = start(Command("sleep").arg("30"));
    auto now = child.try_wait();
    ASSERT_TRUE(now.ok());
    EXPECT_FALSE(now->has_value());
    const auto started = std::chrono::steady_clock::now();
    auto later = child.wait_for(50ms);
    ASSERT_TRUE(later.ok());
    EXPECT_FALSE(later->has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);  // the child sleeps 30 s
    child.kill();
    auto ended = child.wait_for(30s);
    ASSERT_TRUE(ended.ok());
    EXPECT_EQ(ended->value(), ExitStatus::killed_by(SIGKILL));
    // Ending a reaped child does nothing (its id may already be someone else's).
    child.kill();
    child.kill_tree();
}

TEST(WaitTest, AnotherThreadCanEndAChildThatIsBeingWaitedFor) {
    auto child = start(Command("sleep").arg("30"));
    std::thread killer([&] {
        std::this_thread::sleep_for(50ms);
        child.kill();
    });
    auto status = child.wait();
    killer.join();
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status->signal(), SIGKILL);
}

// A shell that starts sleepers of every kind and records their ids: one in its group, one that left
// the group with setsid, one below a nested shell, one orphaned inside the group (its parent, a
// subshell, exits at once), and one that left the group and then lost its parent.
constexpr const char* tree_script = R"(
sleep 1000 & echo $! >> "$1"
setsid sleep 1000 & echo $! >> "$1"
sh -c 'sleep 1000 & echo $! >> "$1"; wait' nested "$1" &
( sleep 1000 & echo $! >> "$1" )
echo ready >> "$1"
wait
)";

std::vector<pid_t> recorded_ids(const std::filesystem::path& file) {
    std::istringstream in(testing_support::read_file(file));
    std::vector<pid_t> ids;
    std::string word;
    while (in >> word) {
        if (word != "ready")
            ids.push_back(std::stoi(word));
    }
    return ids;
}

TEST(KillTreeTest, EndsTheWholeTreeIncludingDescendantsThatLeftTheGroup) {
    testing_support::TempDir temp;
    const auto ids_file = temp / "ids";
    auto child = start(Command("sh").args({"-c", tree_script, "tree", ids_file.string()}));
    ASSERT_TRUE(eventually([&] {
        return testing_support::read_file(ids_file).find("ready") != std::string::npos &&
               recorded_ids(ids_file).size() == 4;
    }));
    const auto sleepers = recorded_ids(ids_file);
    // Should the test fail, no sleeper outlives it.
    const KillAtEnd sweep{sleepers};
    for (pid_t sleeper : sleepers)
        ASSERT_FALSE(has_ended(sleeper)) << sleeper;
    // The test is only worth something if one sleeper really is outside the child's group. The one
    // started through setsid leaves the group a moment after its id was recorded, so wait for that.
    std::set<pid_t> groups;
    EXPECT_TRUE(eventually([&] {
        groups.clear();
        for (pid_t sleeper : sleepers)
            groups.insert(detail::read_process(sleeper)->group);
        return groups.size() >= 2;
    }));
    EXPECT_EQ(groups.count(child.id()), 1u);

    child.kill_tree();
    auto status = child.wait_for(30s);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status->value(), ExitStatus::killed_by(SIGKILL));
    for (pid_t sleeper : sleepers)
        EXPECT_TRUE(eventually([&] { return has_ended(sleeper); })) << sleeper;
}

TEST(KillTreeTest, TreeMembersFollowTheGroupAndTheParentLinks) {
    const std::vector<detail::ProcessInfo> table = {
        {1, 0, 1, 'S'},                              // init
        {100, 50, 100, 'S'},                         // the root
        {101, 100, 100, 'S'}, {102, 100, 102, 'S'},  // left the group with setsid
        {103, 102, 102, 'S'},                        // below the one that left
        {104, 1, 100, 'S'},                          // orphaned, still in the group
        {105, 104, 100, 'S'}, {106, 1, 106, 'S'},    // an unrelated process
        {50, 1, 50, 'S'},                            // the root's parent
    };
    EXPECT_EQ(detail::tree_members(100, table), (std::vector<pid_t>{100, 101, 104, 105, 102, 103}));
}

// A child that starts two helpers holding its output, one in its group and one in a session of its
// own, prints their ids and exits with status 3 at once.
constexpr const char* leaving_helpers_script =
    "sleep 600 & echo $!; setsid sleep 600 & echo $!; exit 3";

TEST(KillTreeTest, HelpersAChildLeavesBehindAreEndedWhetherItWasReapedOrNot) {
    ASSERT_TRUE(become_child_subreaper());
    enum class End { WaitEndingLeftovers, ReapThenKillTree };
    for (End end : {End::WaitEndingLeftovers, End::ReapThenKillTree}) {
        const char* name = end == End::WaitEndingLeftovers ? "waited" : "reaped, then kill_tree";
        auto child = start(Command("sh").args({"-c", leaving_helpers_script}).standard_output(Stdio::Pipe));
        BufferedReader output(std::make_unique<ReadPipe>(std::move(*child.take_stdout())));
        std::vector<pid_t> helpers;
        for (int i = 0; i < 2; ++i) {
            std::string line;
            ASSERT_TRUE(output.read_line(line).ok()) << name;
            helpers.push_back(std::stoi(line));
        }
        const KillAtEnd sweep{helpers};
        if (end == End::WaitEndingLeftovers) {
            auto status = child.wait_ending_leftovers();
            ASSERT_TRUE(status.ok()) << name;
            EXPECT_EQ(*status, ExitStatus::exited(3)) << name;
        } else {
            auto status = child.wait();
            ASSERT_TRUE(status.ok()) << name;
            // The one that left the group is this program's own child by now, so not lost to init.
            ASSERT_TRUE(eventually([&] { return detail::read_process(helpers[1])->parent == ::getpid(); }))
                << name;
            child.kill_tree();
        }
        for (pid_t helper : helpers)
            EXPECT_TRUE(eventually([&] { return is_gone(helper); })) << name << ": " << helper;
        // With every holder gone, the output ends.
        std::string rest;
        auto read = output.read_line(rest);
        EXPECT_TRUE(read.ok() && *read == 0) << name;
    }
}

// A child the program started itself is never taken for what another child left behind, also while it
// holds one of that child's pipes, as every child does for a moment while it is being started (here the
// first child's output is the program's own input when the second starts, so the second keeps it).
TEST(KillTreeTest, AChildTheProgramStartedIsNotTakenForAnotherChildsLeftover) {
    ASSERT_TRUE(become_child_subreaper());
    enum class End { KillTree, WaitEndingLeftovers };
    for (End end : {End::KillTree, End::WaitEndingLeftovers}) {
        const char* name = end == End::KillTree ? "kill_tree" : "waited";
        auto first = start(Command("sleep").arg("600").standard_output(Stdio::Pipe));
        std::optional<ReadPipe> output = first.take_stdout();
        ASSERT_TRUE(output) << name;
        const int own_input = ::dup(STDIN_FILENO);
        ASSERT_GE(own_input, 0);
        ASSERT_EQ(::dup2(output->native_handle(), STDIN_FILENO), STDIN_FILENO);
        auto second = start(Command("sleep").arg("600").standard_input(Stdio::Inherit));
        ::dup2(own_input, STDIN_FILENO);
        ::close(own_input);
        const std::vector<pid_t> ids{first.id(), second.id()};
        const KillAtEnd sweep{ids};

        if (end == End::KillTree) {
            first.kill_tree();
        } else {
            first.kill();
            ASSERT_TRUE(first.wait_ending_leftovers().ok()) << name;
        }
        // The second ends by this test's own signal, not by the first one's sweep.
        ASSERT_EQ(::kill(second.id(), SIGTERM), 0) << name;
        auto status = second.wait();
        ASSERT_TRUE(status.ok()) << name;
        EXPECT_EQ(*status, ExitStatus::killed_by(SIGTERM)) << name;
    }
}

TEST(ReaperTest, ADroppedChildLeavesNoZombie) {
    pid_t finished_before_drop = 0;
    pid_t running_at_drop = 0;
    {
        auto quick = start(Command("true"));
        finished_before_drop = quick.id();
        ASSERT_TRUE(eventually([&] { return has_ended(finished_before_drop); }));
        auto slow = start(Command("sleep").arg("0.3"));
        running_at_drop = slow.id();
    }
    EXPECT_TRUE(eventually([&] { return is_gone(finished_before_drop); }));
    EXPECT_TRUE(eventually([&] { return is_gone(running_at_drop); }));
}

// As a subreaper the program collects what comes back to it: an orphan that ends leaves no zombie,
// whether it ended before or after coming back.
TEST(ReaperTest, OrphansThatComeBackAreCollected) {
    ASSERT_TRUE(become_child_subreaper());
    // Each helper prints its id. The first comes back alive when the subshell that started it exits
    // and ends later; the second ends at once, and its parent (exec'd into sleep) never collects it, so
    // it comes back already a zombie when that parent ends.
    constexpr const char* script = R"(
(sh -c 'echo $$; exec sleep 0.3' &)
sh -c 'sh -c "echo \$\$" & exec sleep 0.3' &
wait
)";
    auto child = start(Command("sh").args({"-c", script}).standard_output(Stdio::Pipe));
    BufferedReader output(std::make_unique<ReadPipe>(std::move(*child.take_stdout())));
    std::vector<pid_t> helpers;
    for (std::string line; helpers.size() < 2 && output.read_line(line).ok() && !line.empty();)
        helpers.push_back(std::stoi(line));
    ASSERT_EQ(helpers.size(), 2u);
    ASSERT_TRUE(child.wait().ok());
    for (pid_t helper : helpers)
        EXPECT_TRUE(eventually([&] { return is_gone(helper); })) << helper;
}

// The orphan scans never take a child that its owner waits for: started and ended while scans run
// without pause, each child still reports its own exit code.
TEST(ReaperTest, TheOwnerOfAChildKeepsItsExitStatus) {
    ASSERT_TRUE(become_child_subreaper());
    std::atomic<bool> done{false};
    std::thread scanner([&] {
        while (!done.load())
            collect_orphans();
    });
    for (int code = 0; code < 60; ++code) {
        auto child = start(Command("sh").args({"-c", "exit " + std::to_string(code % 100)}));
        auto status = child.wait();
        ASSERT_TRUE(status.ok()) << code << ": " << status.error().message;
        EXPECT_EQ(*status, ExitStatus::exited(code % 100));
    }
    done.store(true);
    scanner.join();
}

// Ending gently: every member of the tree is asked first and may clean up, one that ignores the ask is
// killed after the grace, and the helpers that left the tree by every way are ended with it.
TEST(EndTreeTest, AsksEveryMemberFirstAndKillsWhatStaysAfterTheGrace) {
    ASSERT_TRUE(become_child_subreaper());
    testing_support::TempDir temp;
    const auto ids_file = temp / "ids";
    const auto cleaned = temp / "cleaned";
    // A member that cleans up on SIGTERM, one that ignores it, one in a session of its own and a
    // daemon that double-forked away with no pipe of the child's: all but the child print their ids.
    const std::string script =
        "trap 'echo x >> \"$2\"; exit 0' TERM; "
        "(trap '' TERM; exec sleep 600) & echo $! >> \"$1\"; "
        "setsid sh -c 'trap \"echo y >> \\\"$2\\\"; exit 0\" TERM; echo $$ >> \"$1\"; sleep 600 & wait' - \"$1\" \"$2\" & "
        "setsid sh -c 'sleep 600 & echo $! >> \"$1\"' - \"$1\" </dev/null >/dev/null 2>&1; "
        "sleep 600 & wait";
    auto child = start(Command("sh").args({"-c", script, "tree", ids_file.string(), cleaned.string()}));
    ASSERT_TRUE(eventually([&] { return recorded_ids(ids_file).size() == 3; }));
    const auto members = recorded_ids(ids_file);
    const KillAtEnd sweep{members};

    const auto started = std::chrono::steady_clock::now();
    child.end_tree(400ms);
    // The one that ignores SIGTERM holds the ending for the grace.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 400ms);
    auto status = child.wait_for(30s);
    ASSERT_TRUE(status.ok() && status->has_value());
    // The child itself ran its cleanup and exited instead of being killed.
    EXPECT_EQ(**status, ExitStatus::exited(0));
    const std::string cleanups = testing_support::read_file(cleaned);
    EXPECT_TRUE(cleanups == "x\ny\n" || cleanups == "y\nx\n") << cleanups;
    for (pid_t member : members)
        EXPECT_TRUE(eventually([&] { return is_gone(member); })) << member;
}

// A tree that ends on the ask is not held for the grace.
TEST(EndTreeTest, ReturnsOnceEverythingAskedHasGone) {
    auto child = start(Command("sh").args({"-c", "sleep 600 & sleep 600 & wait"}));
    const auto started = std::chrono::steady_clock::now();
    child.end_tree(30s);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    auto status = child.wait_for(30s);
    ASSERT_TRUE(status.ok() && status->has_value());
    EXPECT_EQ(**status, ExitStatus::killed_by(SIGTERM));
}

TEST(WritePipeTest, WritingToAChildThatExitedIsAnErrorNotASignal) {
    auto child = start(Command("true").standard_input(Stdio::Pipe));
    std::optional<WritePipe> input = child.take_stdin();
    ASSERT_TRUE(child.wait().ok());
    auto written = input->write_all(std::string(1 << 20, 'z'));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().code, EPIPE);
    // The signal was taken back, so none is left pending for this thread.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

// A reader that goes away while a long write waits for room: the write returns the part that went in, and
// the next one fails. Each raised SIGPIPE is taken back, so even a program that keeps the default
// disposition goes on (run in a child process of its own, where that disposition is restored).
TEST(WritePipeTest, AReaderThatLeavesDuringALongWriteIsAnErrorNotASignal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::signal(SIGPIPE, SIG_DFL);
            // head reads what it needs of the first part and exits; the rest cannot fit in the pipe.
            auto child = start(Command("head").args({"-c", "1"}).standard_input(Stdio::Pipe).standard_output(
                Stdio::Null));
            std::optional<WritePipe> input = child.take_stdin();
            auto written = input->write_all(std::string(200 * 1024, 'z'));
            sigset_t pending;
            sigpending(&pending);
            const bool refused = !written.ok() && written.error().code == EPIPE;
            std::_Exit(refused && sigismember(&pending, SIGPIPE) == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform::process
