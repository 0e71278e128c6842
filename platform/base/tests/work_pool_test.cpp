#include "base/work_pool.hpp"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vantorel_core {
namespace {

// Results come back in the order the jobs went in, whichever thread ran them and whenever.
TEST(WorkPool, OrderedJobsGiveResultsInSubmissionOrder) {
    for (std::size_t threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(threads);
        WorkPool pool(threads);
        OrderedJobs<int> jobs(pool);
        std::vector<int> taken;
        for (int i = 0; i < 500; ++i) {
            // Uneven work, so later jobs often finish first.
            jobs.submit([i] {
                volatile std::uint64_t sum = 0;
                for (int k = 0; k < (i * 7919) % 20'000; ++k) sum = sum + static_cast<std::uint64_t>(k);
                return i;
            });
            while (jobs.full()) taken.push_back(jobs.take());
        }
        while (!jobs.empty()) taken.push_back(jobs.take());
        std::vector<int> expected(500);
        for (int i = 0; i < 500; ++i) expected[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(taken, expected);
    }
}

// A pool of one has no threads: a job is a plain call made where its result is taken.
TEST(WorkPool, PoolOfOneRunsJobsWhereTheyAreTaken) {
    WorkPool pool(1);
    std::atomic<bool> ran{false};
    auto task = pool.submit([&] {
        ran = true;
        return std::this_thread::get_id();
    });
    EXPECT_FALSE(ran);
    EXPECT_EQ(task.get(), std::this_thread::get_id());
    EXPECT_TRUE(ran);
}

// Every worker waits on a job queued behind it: the waits take those jobs on themselves.
TEST(WorkPool, WaitingOnAPoolThreadNeverDeadlocks) {
    WorkPool pool(2);
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::vector<PoolTask<int>> outer;
    for (int i = 0; i < 2; ++i) {
        outer.push_back(pool.submit([&pool, opened, i] {
            opened.wait();
            auto inner = pool.submit([i] { return i * 10; });
            return inner.get() + 1;
        }));
    }
    gate.set_value();
    EXPECT_EQ(outer[0].get(), 1);
    EXPECT_EQ(outer[1].get(), 11);
}

TEST(WorkPool, AJobsExceptionIsThrownWhereItsResultIsTaken) {
    for (std::size_t threads : {1u, 4u}) {
        WorkPool pool(threads);
        auto task = pool.submit([]() -> int { throw std::runtime_error("unreadable"); });
        EXPECT_THROW(task.get(), std::runtime_error);
    }
}

// A withdrawn job never runs; cancelling waits for a job a thread is running.
TEST(WorkPool, WithdrawnJobsNeverRunAndCancelWaitsForRunningOnes) {
    std::atomic<bool> withdrawn_ran{false};
    std::atomic<bool> running_done{false};
    {
        WorkPool pool(2);
        std::promise<void> started;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        auto blocker = pool.submit([&, released] {
            released.wait();
            return 0;
        });
        auto running = pool.submit([&, released] {
            started.set_value();
            released.wait();
            running_done = true;
            return 0;
        });
        started.get_future().wait();  // both threads are busy now
        auto queued = pool.submit([&] {
            withdrawn_ran = true;
            return 0;
        });
        queued.withdraw();
        std::thread releaser([&] { release.set_value(); });
        running.cancel();
        EXPECT_TRUE(running_done);
        releaser.join();
        blocker.get();
    }  // the pool's threads have ended: whatever was queued had its chance
    EXPECT_FALSE(withdrawn_ran);
}

// One thread per core the process may run on, at most 8.
TEST(WorkPool, DefaultSizeFollowsTheCoresThisProcessMayUse) {
    cpu_set_t original;
    ASSERT_EQ(::sched_getaffinity(0, sizeof original, &original), 0);
    std::vector<int> usable;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &original)) usable.push_back(cpu);
    const struct {
        std::size_t cores;
        std::size_t expected;
    } cases[] = {{1, 1}, {2, 2}, {8, 8}, {9, 8}, {usable.size(), std::min<std::size_t>(usable.size(), 8)}};
    for (const auto& c : cases) {
        if (c.cores > usable.size()) continue;
        SCOPED_TRACE(c.cores);
        cpu_set_t chosen;
        CPU_ZERO(&chosen);
        for (std::size_t i = 0; i < c.cores; ++i) CPU_SET(usable[i], &chosen);
        ASSERT_EQ(::sched_setaffinity(0, sizeof chosen, &chosen), 0);
        EXPECT_EQ(default_file_pool_size(), c.expected);
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof original, &original), 0);
}

}  // namespace
}  // namespace vantorel_core
