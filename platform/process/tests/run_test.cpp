#include "platform/process/run.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "testing/temp_dir.hpp"

namespace platform::process {
namespace {

using namespace std::chrono_literals;

// Bounds no test below reaches, for the runs that are to end by themselves.
const RunBounds kRoomy{{}, 120s, std::size_t{64} << 20};

TEST(RunAndCaptureTest, MegabytesOnBothStreamsDoNotDeadlock) {
    // Alternating large writes block the child on whichever pipe is not being read.
    auto run = run_and_capture(Command("sh").args({"-c",
                                                   "i=0; while [ $i -lt 40 ]; do head -c 100000 /dev/zero; "
                                                   "head -c 100000 /dev/zero >&2; i=$((i+1)); done"}),
                               kRoomy);
    ASSERT_TRUE(run.ok()) << run.error().message;
    EXPECT_TRUE(run->status.success());
    EXPECT_EQ(run->standard_output.size(), 4000000u);
    EXPECT_EQ(run->standard_error.size(), 4000000u);
}

TEST(RunAndCaptureTest, FeedsInputWhileDrainingOutput) {
    std::string input(3 << 20, 'q');
    input += "end\n";
    auto run =
        run_and_capture(Command("tee").arg("/dev/stderr"), kRoomy, input);
    ASSERT_TRUE(run.ok()) << run.error().message;
    EXPECT_EQ(run->standard_output, input);
    EXPECT_EQ(run->standard_error, input);
}

TEST(RunAndCaptureTest, AChildThatExitsEarlyDoesNotCrashTheWriter) {
    auto run = run_and_capture(Command("sh").args({"-c", "head -c 10; exit 4"}), kRoomy, std::string(4 << 20, 'w'));
    ASSERT_TRUE(run.ok()) << run.error().message;
    EXPECT_EQ(run->standard_output, std::string(10, 'w'));
    EXPECT_EQ(run->status.code(), 4);
}

TEST(RunAndCaptureTest, ATimeLimitEndsTheWholeTree) {
    // The background sleeper holds the output pipe: without ending the tree the run would last 1000 s.
    const auto started = std::chrono::steady_clock::now();
    auto run = run_and_capture(Command("sh").args({"-c", "echo started; sleep 1000 & wait"}),
                               {{}, 3s, 1024});  // time for the shell to print, even when loaded
    ASSERT_TRUE(run.ok()) << run.error().message;
    EXPECT_TRUE(run->timed_out);
    EXPECT_EQ(run->status.signal(), SIGKILL);
    EXPECT_EQ(run->standard_output, "started\n");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

TEST(RunAndCaptureTest, AnOutputLimitEndsAWriterThatDoesNotStop) {
    struct Case {
        const char* name;
        const char* script;
        std::size_t limit;
        bool reached;
    };
    const Case cases[] = {
        {"endless output", "yes line", 100000, true},
        {"endless output from a child of the shell", "yes line & wait", 100000, true},
        {"output within the limit", "printf 12345", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = run_and_capture(Command("sh").args({"-c", c.script}), {{}, 120s, c.limit});
        ASSERT_TRUE(run.ok()) << run.error().message;
        EXPECT_EQ(run->output_limit_reached, c.reached);
        if (c.reached) {
            EXPECT_GT(run->standard_output.size(), c.limit);
            EXPECT_LT(run->standard_output.size(), c.limit + (1u << 20)) << "read on past the limit";
        } else {
            EXPECT_TRUE(run->status.success());
            EXPECT_EQ(run->standard_output, "12345");
        }
    }
}

// A stop asked while the child's helper hangs (a grandchild holding the output pipe) ends the whole tree
// at once, however long its time limit.
TEST(RunAndCaptureTest, AStopEndsTheWholeTree) {
    testing_support::TempDir temp;
    const std::filesystem::path started = temp / "started";
    std::atomic<bool> stop = false;
    std::thread stopper([&] {
        while (!std::filesystem::exists(started)) std::this_thread::sleep_for(5ms);
        stop = true;
    });
    auto run = run_and_capture(Command("sh").args({"-c", "sleep 1000 & touch '" + started.string() + "'; wait"}),
                               {[&] { return stop.load(); }, 1h, 1024});
    stopper.join();
    ASSERT_TRUE(run.ok()) << run.error().message;
    EXPECT_TRUE(run->stopped);
    EXPECT_FALSE(run->timed_out);
    EXPECT_EQ(run->status.signal(), SIGKILL);
}

// Error output past the bound is read and dropped: the child is not held up by it and runs to its end.
TEST(RunAndCaptureTest, ErrorOutputIsKeptUpToTheBound) {
    auto run = run_and_capture(Command("sh").args({"-c", "head -c 3000000 /dev/zero >&2; echo done"}), {{}, 120s, 1000});
    ASSERT_TRUE(run.ok()) << run.error().message;
    EXPECT_TRUE(run->status.success());
    EXPECT_FALSE(run->output_limit_reached);
    EXPECT_EQ(run->standard_output, "done\n");
    EXPECT_EQ(run->standard_error, std::string(1000, '\0'));
}

TEST(RunAndCaptureTest, WithinItsTimeLimitARunEndsNormally) {
    auto run = run_and_capture(Command("echo").arg("quick"), {{}, 10s, 1024});
    ASSERT_TRUE(run.ok());
    EXPECT_FALSE(run->timed_out);
    EXPECT_TRUE(run->status.success());
    EXPECT_EQ(run->standard_output, "quick\n");
}

TEST(RunAndCaptureTest, AProgramThatCannotStartIsAnError) {
    auto run = run_and_capture(Command("vantorel-no-such-program"), kRoomy);
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error().code, ENOENT);
}

}  // namespace
}  // namespace platform::process
