#include "platform/process/run.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

namespace platform::process {
namespace {

using namespace std::chrono_literals;

TEST(RunAndCaptureTest, MegabytesOnBothStreamsDoNotDeadlock) {
    // Alternating large writes block the child on whichever pipe is not being read.
    auto run = run_and_capture(Command("sh").args({"-c",
                                                   "i=0; while [ $i -lt 40 ]; do head -c 100000 /dev/zero; "
                                                   "head -c 100000 /dev/zero >&2; i=$((i+1)); done"}));
    ASSERT_TRUE(run.ok()) << run.error().message;
    EXPECT_TRUE(run->status.success());
    EXPECT_EQ(run->standard_output.size(), 4000000u);
    EXPECT_EQ(run->standard_error.size(), 4000000u);
}

TEST(RunAndCaptureTest, FeedsInputWhileDrainingOutput) {
    std::string input(3 << 20, 'q');
    input += "end\n";
    auto run =
        run_and_capture(Command("tee").arg("/dev/stderr"), {.input = input, .time_limit = std::nullopt});
    ASSERT_TRUE(run.ok()) << run.error().message;
    EXPECT_EQ(run->standard_output, input);
    EXPECT_EQ(run->standard_error, input);
}

TEST(RunAndCaptureTest, AChildThatExitsEarlyDoesNotCrashTheWriter) {
    auto run = run_and_capture(Command("sh").args({"-c", "head -c 10; exit 4"}),
                               {.input = std::string(4 << 20, 'w'), .time_limit = std::nullopt});
    ASSERT_TRUE(run.ok()) << run.error().message;
    EXPECT_EQ(run->standard_output, std::string(10, 'w'));
    EXPECT_EQ(run->status.code(), 4);
}

TEST(RunAndCaptureTest, ATimeLimitEndsTheWholeTree) {
    // The background sleeper holds the output pipe: without ending the tree the run would last 1000 s.
    const auto started = std::chrono::steady_clock::now();
    auto run = run_and_capture(Command("sh").args({"-c", "echo started; sleep 1000 & wait"}),
                               {.input = "", .time_limit = 3s});  // time for the shell to print, even when loaded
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
        CaptureOptions options;
        options.output_limit = c.limit;
        auto run = run_and_capture(Command("sh").args({"-c", c.script}), options);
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

TEST(RunAndCaptureTest, WithinItsTimeLimitARunEndsNormally) {
    auto run = run_and_capture(Command("echo").arg("quick"), {.input = "", .time_limit = 10s});
    ASSERT_TRUE(run.ok());
    EXPECT_FALSE(run->timed_out);
    EXPECT_TRUE(run->status.success());
    EXPECT_EQ(run->standard_output, "quick\n");
}

TEST(RunAndCaptureTest, AProgramThatCannotStartIsAnError) {
    auto run = run_and_capture(Command("vantorel-no-such-program"));
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error().code, ENOENT);
}

}  // namespace
}  // namespace platform::process
