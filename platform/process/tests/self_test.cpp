// What the program learns about itself: its memory and processor time, and its threads' names.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/process/self.hpp"

namespace platform::process {
namespace {

using namespace std::chrono_literals;

TEST(SelfUsageTest, ResidentMemoryAndProcessorTimeFollowTheProgram) {
    auto before = self_usage();
    ASSERT_TRUE(before);
    EXPECT_GT(before->resident_bytes, 0u);

    // 64 MiB touched page by page must show up as resident memory (in bytes, not pages).
    constexpr std::size_t size = 64u << 20;
    std::unique_ptr<char[]> block(new char[size]);
    for (std::size_t at = 0; at < size; at += 4096) block[at] = static_cast<char>(at);
    auto grown = self_usage();
    ASSERT_TRUE(grown);
    EXPECT_GE(grown->resident_bytes, before->resident_bytes + size / 2);

    // Processor time moves forward while the program computes; the wall-clock limit is only a safety net.
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    volatile std::uint64_t sink = 0;
    std::optional<SelfUsage> later;
    do {
        for (int i = 0; i < 1000000; ++i) sink = sink + static_cast<std::uint64_t>(i) * 3;
        later = self_usage();
        ASSERT_TRUE(later);
    } while (later->cpu_time <= grown->cpu_time && std::chrono::steady_clock::now() < give_up);
    EXPECT_GT(later->cpu_time, grown->cpu_time);
    EXPECT_LT(later->cpu_time, std::chrono::hours(1));
}

TEST(ThreadNameTest, LongNamesAreCutToWhatTheSystemKeeps) {
    struct Case { const char* given; const char* kept; } cases[] = {
        {"health-sampler", "health-sampler"},
        {"a-name-longer-than-fifteen", "a-name-longer-t"},
    };
    for (const auto& c : cases) {
        char name[16] = {};
        std::thread([&] {
            name_current_thread(c.given);
            pthread_getname_np(pthread_self(), name, sizeof name);
        }).join();
        EXPECT_STREQ(name, c.kept);
    }
}

TEST(ProcessRunningTest, OnlyALiveProcessCounts) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    // The child has ended but is not reaped yet: it is a zombie until waited for.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    const bool zombie_running = process_running(child);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    struct Case {
        const char* name;
        int pid;
        bool running;
    } cases[] = {
        {"this process", current_process_id(), true},
        {"the first process, of another user", 1, true},
        {"a reaped child", child, false},
        {"zero", 0, false},
        {"negative", -1, false},
    };
    EXPECT_FALSE(zombie_running) << "an ended child not yet reaped";
    for (const Case& c : cases) EXPECT_EQ(process_running(c.pid), c.running) << c.name;
}

}  // namespace
}  // namespace platform::process
