/*
 * Runs real shell commands through run_shell_tool in a test project's root and compares the
 * returned text and error flag. The other half of the work is how a command ends: by itself, by
 * its time-out, by the turn's stop or by the program's end, and what is left of its processes
 * afterwards. ShellTimings lets a test swap the clock or shorten the wait for output. The stream
 * capture and the joining of an output reader are driven directly, without a shell, because their
 * edge cases depend on how bytes and messages arrive.
 */
#include "agent/tools/shell_tool.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "base/utf8.hpp"
#include "platform/process/self.hpp"
#include "testing/child.hpp"
#include "tool_test_support.hpp"

namespace agent {
namespace {

using namespace std::chrono_literals;

// Starts with a newline because it follows whatever text there is; with none, the newline is the
// first character of the result.
const char* kNote =
    "\n(일부 출력 유실 — 백그라운드 자식이 파이프를 잡고 있습니다. 출력이 필요한 명령은 `&` 백그라운드로 돌리지 마세요.)";

class ShellTool : public ::testing::Test {
protected:
    // timeout_ms goes into the arguments only when given, so that leaving it out exercises the
    // tool's own default.
    ToolOutput run(const std::string& command, std::optional<std::uint64_t> timeout_ms = std::nullopt,
                   ShellTimings timings = ShellTimings{}) {
        Json arguments = {{"command", command}};
        if (timeout_ms) arguments["timeout_ms"] = *timeout_ms;
        return run_shell_tool(arguments, project.root(), timings);
    }
    // Pinned so that the results do not depend on the login shell of whoever runs the tests.
    testing_support::ScopedEnv shell{"SHELL", "/bin/sh"};
    test::ToolProject project;
};

TEST_F(ShellTool, ExitCodesAndStreams) {
    EXPECT_EQ(run("true"), ToolOutput::success(""));
    EXPECT_EQ(run("printf x; exit 3"), ToolOutput::failure("x"));
    // stdout comes first, then stderr. A newline is put between them only if stdout lacks one at
    // its end: "a" and "b" give "a\nb", and so do "a\n" and "b".
    EXPECT_EQ(run("printf a; printf b >&2"), ToolOutput::success("a\nb"));
    EXPECT_EQ(run("echo a; printf b >&2"), ToolOutput::success("a\nb"));
    EXPECT_EQ(run("printf b >&2"), ToolOutput::success("b"));
    EXPECT_EQ(run("printf a"), ToolOutput::success("a"));
    EXPECT_EQ(run("pwd"), ToolOutput::success(std::filesystem::canonical(project.root()).string() + "\n"));
    // Octal 377 is the byte 0xFF, which is not UTF-8 and comes back as U+FFFD. The literal is
    // split because "b" would otherwise be read as one more hex digit of \xBD.
    EXPECT_EQ(run("printf 'a\\377b'"), ToolOutput::success("a\xEF\xBF\xBD" "b"));
    // The shell kills itself here, so there is no exit code to report; that counts as a failure
    // too.
    EXPECT_EQ(run("kill -9 $$"), ToolOutput::failure(""));
}

TEST_F(ShellTool, LargeOutputIsCutToHeadAndTail) {
    const auto result = run("head -c 40000 /dev/zero | tr '\\0' x");
    // This only says that the tool cuts as cut_head_tail does; the next check pins the amount:
    // 12000 of 40000 bytes dropped, 28000 kept.
    EXPECT_EQ(result.text, cut_head_tail(std::string(40000, 'x')));
    EXPECT_NE(result.text.find("…[중간 12000 bytes 생략"), std::string::npos);
}

TEST_F(ShellTool, ArgumentsAndTimeoutClamp) {
    EXPECT_EQ(run_shell_tool(Json::object(), project.root()), ToolOutput::failure("command 누락"));
    EXPECT_EQ(run_shell_tool({{"command", 5}}, project.root()), ToolOutput::failure("command 누락"));
    // Non-negative integers are clamped to 1000..600000 ms, so 500 becomes 1000 and 1000000
    // becomes 600000. A string, a fraction or a negative number is not clamped but replaced by the
    // default of 120000.
    const std::pair<Json, std::int64_t> cases[] = {
        {Json(0), 1000},      {Json(500), 1000},       {Json(1000000), 600000}, {Json("5000"), 120000},
        {Json(2500.5), 120000}, {Json(-1), 120000},    {Json(4321), 4321},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(shell_timeout({{"timeout_ms", value}}).count(), expected) << value.dump();
    EXPECT_EQ(shell_timeout(Json::object()).count(), 120000);
}

// sh and dash are started with -c, bash with -lc. The name counts with its extension, so sh.exe is
// not taken for sh.
TEST(ShellProgramChoice, FlagFollowsTheShellName) {
    EXPECT_EQ(shell_program(std::nullopt).program, "/bin/sh");
    EXPECT_EQ(shell_program(std::nullopt).flag, "-c");
    EXPECT_EQ(shell_program(std::string("/usr/bin/dash")).flag, "-c");
    EXPECT_EQ(shell_program(std::string("/bin/bash")).flag, "-lc");
    EXPECT_EQ(shell_program(std::string("/bin/sh.exe")).flag, "-lc");
    // A path that is not valid UTF-8 falls back to the same shell as no path at all.
    EXPECT_EQ(shell_program(std::string("/bin/\xFF")).program, "/bin/sh");
}

TEST_F(ShellTool, TimeOutKillsTheWholeTree) {
    const auto started = std::chrono::steady_clock::now();
    // The first line of output is the shell's own id. Both sleeps outlast the time-out, one in the
    // background and one in the foreground.
    const auto result = run("echo $$; sleep 30 & sleep 30", 1000);
    // Waiting for the tree would take 30 s; the margin is for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    EXPECT_TRUE(result.is_error);
    const std::string head =
        "⏱ 타임아웃(1s) — 명령을 강제 종료했습니다. 오래 도는 명령(서버 기동 등)은 백그라운드(`cmd &`)로 띄우거나 "
        "timeout_ms 를 올리거나 더 짧게 나누세요.\n";
    // Must stop the test on failure: the next line reads the id from right behind this head.
    ASSERT_EQ(result.text.rfind(head, 0), 0u) << result.text;
    // The shell leads its own process group, so its id also names the group.
    const int group = std::stoi(result.text.substr(head.size()));
    // What was printed before the time-out is kept, and nothing follows it.
    EXPECT_EQ(result.text, head + std::to_string(group) + "\n");
    // The members were killed; the kernel may take a moment to retire them.
    bool gone = false;
    for (auto deadline = std::chrono::steady_clock::now() + 20s; !gone && std::chrono::steady_clock::now() < deadline;) {
        gone = !testing_support::process_group_alive(group);
        if (!gone) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone);
}

template <class Predicate>
bool eventually(Predicate predicate) {
    // Generous: the condition is what is checked, not how fast it comes.
    for (auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;) {
        if (predicate()) return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last look, for a condition that came true during the final sleep.
    return predicate();
}

// A file that does not exist yet gives an empty list, so this can be polled before the command has
// written anything.
std::vector<int> recorded_ids(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<int> ids;
    for (int id; in >> id;) ids.push_back(id);
    return ids;
}

// Every shape a command's processes can take, ended every way a command ends: afterwards the process
// table holds none of them, not even as a zombie, and what they would still have done never happens.
// Each command appends the ids of its processes to "ids" before it waits.
TEST_F(ShellTool, AnEndedCommandLeavesNothingWhereverItsProcessesWent) {
    // As the program is: what leaves the command's tree comes back here.
    ASSERT_TRUE(platform::process::become_child_subreaper());
    struct Shape {
        const char* name;
        const char* command;
        // The number of ids written, not of processes: the first shape runs a shell and two sleeps
        // but records only the shell and the background sleep.
        std::size_t processes;
    };
    // 57 s is longer than the 20 s that eventually() waits, so no process passes the checks by
    // simply finishing. Killing only a sleep would not do either: its shell would go on and write
    // late.txt. The daemons' parents exit at once, which orphans them outside the command's
    // session. An ignored SIGTERM is inherited by the sleeps, so that shape needs SIGKILL.
    const Shape shapes[] = {
        {"stays in its group", "echo $$ >> ids; sleep 57 & echo $! >> ids; sleep 57; echo late > late.txt", 2},
        {"calls setsid",
         "setsid sh -c 'echo $$ >> ids; sleep 57 & echo $! >> ids; wait; echo late > late.txt'", 2},
        {"double-forks five daemons",
         "for i in 1 2 3 4 5; do setsid sh -c '(sleep 57; echo late >> late.txt) & echo $! >> ids' "
         "</dev/null >/dev/null 2>&1 & done; wait; sleep 57",
         5},
        {"ignores SIGTERM", "trap '' TERM; echo $$ >> ids; sleep 57 & echo $! >> ids; sleep 57; echo late > late.txt",
         2},
    };
    enum class End { TurnStop, TimeOut, ProgramEnd };
    const std::pair<End, const char*> ends[] = {
        {End::TurnStop, "the turn's stop"}, {End::TimeOut, "the time-out"}, {End::ProgramEnd, "the program's end"}};
    for (const Shape& shape : shapes) {
        for (const auto& [end, end_name] : ends) {
            const std::string name = std::string(shape.name) + ", " + end_name;
            // Ids left from the round before would make this one look ready too early.
            std::filesystem::remove(project.path("ids"));
            std::atomic<bool> turn_stop{false};
            // The time-out comes once the command's processes are all there, however slowly they start.
            std::atomic<bool> time_is_up{false};
            // The clock stands still until time_is_up, then jumps an hour, far past the 1000 ms
            // limit. In the other rounds it never moves, so no time-out can get in first.
            const auto frozen = std::chrono::steady_clock::now();
            ShellTimings timings;
            timings.now = [&] { return time_is_up.load() ? frozen + 1h : frozen; };
            ToolOutput result;
            Json arguments = {{"command", shape.command}};
            if (end == End::TimeOut) arguments["timeout_ms"] = 1000;
            // The call blocks until the command ends, so it runs on a thread of its own while the
            // test brings about the end. result is read only after the join.
            std::thread worker([&] {
                result = run_shell_tool(arguments, project.root(), timings, [&] { return turn_stop.load(); });
            });
            const bool ready = eventually([&] { return recorded_ids(project.path("ids")).size() == shape.processes; });
            if (end == End::TimeOut) time_is_up.store(true);
            if (end == End::TurnStop) turn_stop.store(true);
            if (end == End::ProgramEnd) {
                // The call must not be final for the process: the next shape starts commands
                // again.
                EXPECT_TRUE(end_shell_commands(30s)) << name;
            }
            // Joined before the ASSERT, since returning with a joinable thread would terminate the
            // program. The end was set off even if the ids never came, so the worker can return.
            worker.join();
            ASSERT_TRUE(ready) << name;
            EXPECT_TRUE(result.is_error) << name;
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test. The turn's stop and the program's end give the same text.
            EXPECT_EQ(result.text.rfind(end == End::TimeOut ? "⏱ 타임아웃(1s)" : "⏹ 중단됨", 0), 0u)
                << name << ": " << result.text;
            for (int id : recorded_ids(project.path("ids")))
                EXPECT_TRUE(eventually([&] { return !testing_support::process_listed(id); })) << name << ": " << id;
            EXPECT_TRUE(eventually([] { return testing_support::zombie_children().empty(); })) << name;
            EXPECT_FALSE(std::filesystem::exists(project.path("late.txt"))) << name;
        }
    }
}

TEST_F(ShellTool, ACommandOfAStoppedTurnDoesNotStart) {
    // The stop already holds when the call is made; the missing file shows that the command never
    // ran.
    const auto result = run_shell_tool({{"command", "echo ran > ran.txt"}}, project.root(), ShellTimings{},
                                       [] { return true; });
    EXPECT_TRUE(result.is_error);
    EXPECT_FALSE(std::filesystem::exists(project.path("ran.txt")));
}

TEST_F(ShellTool, TimeOutShowsWholeSeconds) {
    // 1500 ms is shown as 1s: the fraction is dropped, not rounded.
    const auto result = run("sleep 5", 1500);
    EXPECT_EQ(result.text.rfind("⏱ 타임아웃(1s)", 0), 0u) << result.text;
}

TEST_F(ShellTool, BackgroundChildHoldingThePipesLosesTheOutput) {
    ShellTimings timings;
    // The background sleep inherits both pipes, so they do not close when the shell exits. This
    // bounds how long each reader is waited for.
    timings.reader_wait = 300ms;
    const auto pid_file = project.path("pid");
    const auto started = std::chrono::steady_clock::now();
    const auto result = run("echo before; sleep 30 & echo $! > pid; exit 2", std::nullopt, timings);
    const auto took = std::chrono::steady_clock::now() - started;
    // The shell recorded the sleep's id so that the test can kill it instead of leaving it to run
    // out.
    const int pid = std::stoi(project.read("pid"));
    ::kill(pid, SIGKILL);
    // "before" was printed but is lost with the reader, so only the note remains; the exit code 2
    // still makes it a failure.
    EXPECT_EQ(result, ToolOutput::failure(std::string("") + kNote));
    // Two readers, stdout and stderr, waited for in turn at 300 ms each.
    EXPECT_GE(took, 600ms);
    EXPECT_LT(took, 20s);  // not held until the background child's 30 s are over
}

// The line reads like "VmRSS:   1234 kB": the label's six characters are skipped, and stol passes
// over the blanks and stops at the unit. Without such a line the answer is 0.
long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

TEST_F(ShellTool, EndlessOutputStaysSmall) {
    const long before = resident_kib();
    // The command never ends by itself, so the limit has to end it and the middle must be dropped
    // while reading.
    const auto result = run("yes", 1000);
    const long grown = resident_kib() - before;
    EXPECT_TRUE(result.is_error);
    EXPECT_NE(result.text.find("y\ny\n"), std::string::npos);
    EXPECT_NE(result.text.find("bytes 생략"), std::string::npos);
    // Unbounded, one second of `yes` holds hundreds of megabytes; the sanitizers' quarantine adds some.
    EXPECT_LT(grown, 64 * 1024) << "grew by " << grown << " KiB";
}

// Fed in any pieces, the capture gives what decoding and cutting the whole stream gives.
TEST(StreamCaptureTest, MatchesTheWholeDecodeInAnyPieces) {
    // A fixed seed gives the same rounds on each run, so a failing round number can be reproduced.
    std::mt19937 random(7);
    // Valid characters of one, three and four bytes, then broken input: an impossible byte, a lone
    // continuation byte and two sequences cut short.
    const std::string alphabet[] = {"a", "\n", "한", "\xF0\x9F\x98\x80", "\xFF", "\x80", "\xE2\x82", "\xC3"};
    for (int round = 0; round < 60; ++round) {
        // Every third round is at least 70000 bytes, long enough to be cut; the others stay below
        // about 200 and come through whole.
        const std::size_t length = round % 3 == 0 ? 70000 + random() % 50000 : random() % 200;
        std::string bytes;
        while (bytes.size() < length) {
            const std::size_t pick = random() % 100;
            // 70 of 100 picks give "a", the rest one of the other seven: 75 % 7 is 5, so pick 75
            // takes entry 6.
            bytes += pick < 70 ? alphabet[0] : alphabet[1 + pick % 7];
            if (round % 5 == 1 && pick < 10) bytes += std::string(random() % 20, '\x80');
        }
        StreamCapture capture;
        for (std::size_t at = 0; at < bytes.size();) {
            // Pieces of 1 to 9000 bytes can end inside a character, which the capture has to carry
            // over to the next feed.
            const std::size_t piece = std::min<std::size_t>(1 + random() % 9000, bytes.size() - at);
            capture.feed(std::string_view(bytes).substr(at, piece));
            at += piece;
        }
        EndsOfText ends = capture.finish();
        const std::string decoded = vantorel_core::to_valid_utf8(bytes);
        // The total counts decoded bytes, after replacement, not the bytes fed.
        ASSERT_EQ(ends.total, decoded.size()) << round;
        EXPECT_EQ(cut_head_tail(std::vector<EndsOfText>{ends}), cut_head_tail(decoded)) << round;
        // Two streams are cut as one joined text, although only their ends are kept.
        EXPECT_EQ(cut_head_tail(std::vector<EndsOfText>{ends, EndsOfText::whole("\nerr")}),
                  cut_head_tail(decoded + "\nerr"))
            << round;
    }
}

TEST(JoinOutputReader, LateAndMissingMessages) {
    std::promise<EndsOfText> late;
    std::thread sender([&] {
        std::this_thread::sleep_for(100ms);
        late.set_value(EndsOfText::whole("text"));
    });
    const auto arrived = join_output_reader(late.get_future(), 30s);
    sender.join();
    EXPECT_EQ(arrived.text.head, "text");
    EXPECT_FALSE(arrived.incomplete);

    // The promise stays alive without a value, so only the 50 ms wait can end the join.
    std::promise<EndsOfText> never;
    const auto missing = join_output_reader(never.get_future(), 50ms);
    EXPECT_TRUE(missing.incomplete);
    EXPECT_EQ(missing.text.total, 0u);

    // In an optional, so that it can be destroyed before the join. The future then holds a
    // broken_promise error, which must come out as incomplete output and not as an exception.
    std::optional<std::promise<EndsOfText>> gone(std::in_place);
    auto receiver = gone->get_future();
    gone.reset();
    EXPECT_TRUE(join_output_reader(std::move(receiver), 30s).incomplete);
}

}  // namespace
}  // namespace agent
