#include "base/work_pool.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vantorel_core {
namespace {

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

// Pool threads keep descriptor tables of their own; none of them may keep open what the process
// had open when they began. Here a pipe made before the pool must end as soon as the process closes
// its writing end, while all four threads (each held in a job until all have begun) still live.
TEST(WorkPool, APipeTheProcessClosesEndsWhileThePoolsThreadsLive) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    WorkPool pool(4);
    std::atomic<int> begun{0};
    std::vector<PoolTask<bool>> jobs;
    for (int i = 0; i < 4; ++i) {
        jobs.push_back(pool.submit([&begun] {
            begun.fetch_add(1);
            begun.notify_all();
            for (int seen = begun.load(); seen < 4; seen = begun.load()) begun.wait(seen);
            // A file opened and closed by path works as anywhere else.
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            return fd >= 0 && ::close(fd) == 0;
        }));
    }
    for (PoolTask<bool>& job : jobs) EXPECT_TRUE(job.get());
    ASSERT_EQ(::close(ends[1]), 0);
    pollfd reading{ends[0], POLLIN, 0};
    EXPECT_EQ(::poll(&reading, 1, 0), 1);
    EXPECT_TRUE(reading.revents & POLLHUP);
    ::close(ends[0]);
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

// Busy work of about `units` × a few microseconds, different per item.
int busy(int item, int units) {
    volatile std::uint64_t sum = 0;
    for (int k = 0; k < units * 1000; ++k) sum = sum + static_cast<std::uint64_t>(k);
    return item;
}

// Results come back in the order the items went in, and an item's exception where it is taken,
// on pools without threads and with a few, with windows within one block of slots and across
// several (the window wraps around in both).
TEST(OrderedItems, ResultsComeInTheOrderTheItemsWentIn) {
    const struct {
        std::size_t threads;
        std::size_t window_per_thread;
    } cases[] = {{1, 4}, {2, 4}, {8, 4}, {2, 300}, {8, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.window_per_thread << " per thread");
        WorkPool pool(c.threads);
        OrderedItems<int, int> items(pool, [](const int& item) {
            if (item == 700) throw std::runtime_error("unreadable");
            return busy(item, (item * 7919) % 20);
        }, c.window_per_thread);
        std::vector<int> taken;
        auto take = [&] {
            try {
                auto [item, result] = items.take();
                EXPECT_EQ(item, result);
                taken.push_back(result);
            } catch (const std::runtime_error&) {
                taken.push_back(-1);
            }
        };
        for (int i = 0; i < 1000; ++i) {
            while (items.full()) take();
            items.put(i);
        }
        while (!items.empty()) take();
        std::vector<int> expected(1000);
        for (int i = 0; i < 1000; ++i) expected[static_cast<std::size_t>(i)] = i == 700 ? -1 : i;
        EXPECT_EQ(taken, expected);
    }
}

// A long item holds up only its own thread: while it runs, the others work through every item
// behind it. (Handed out in fixed groups, the items behind it in its group would wait for it.)
TEST(OrderedItems, ALongItemHoldsUpNoOtherThread) {
    constexpr int kItems = 200;
    WorkPool pool(4);
    std::atomic<int> others_done{0};
    std::atomic<bool> long_item_saw_all{false};
    OrderedItems<int, int> items(pool, [&](const int& item) {
        if (item == 0) {
            // Waits for the rest; bounded, so that a fault fails the test rather than hanging it.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (others_done.load() < kItems - 1 && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            long_item_saw_all = others_done.load() == kItems - 1;
            return item;
        }
        busy(item, 1);
        others_done.fetch_add(1);
        return item;
    }, 64);
    for (int i = 0; i < kItems; ++i) items.put(i);
    // The owner is not among the threads that work through them: it waits for the oldest.
    EXPECT_EQ(items.take().second, 0);
    EXPECT_TRUE(long_item_saw_all);
    for (int i = 1; i < kItems; ++i) EXPECT_EQ(items.take().second, i);
}

// Spins until `done` holds; bounded, so that a fault fails the test rather than hanging it.
template <class F>
bool spin_until(F&& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    return done();
}

// `ready` tells whether the oldest result is there, so that an owner can take results as they come
// without waiting on one still being worked on.
TEST(OrderedItems, ReadyTellsWhetherTheOldestResultIsThere) {
    WorkPool pool(2);
    std::atomic<bool> released{false};
    OrderedItems<int, int> items(pool, [&](const int& item) {
        if (item == 0) spin_until([&] { return released.load(); });
        return item;
    }, 16);
    EXPECT_FALSE(items.ready()) << "nothing put";
    for (int i = 0; i < 10; ++i) items.put(i);
    EXPECT_FALSE(items.ready()) << "the oldest item cannot have ended";
    released = true;
    EXPECT_TRUE(spin_until([&] { return items.ready(); }));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(items.take().second, i);
    EXPECT_FALSE(items.ready()) << "all taken";
}

// While items wait, the pool's other jobs still get a thread: a helper gives its thread back to
// them between items instead of working through every item first.
TEST(OrderedItems, OtherJobsOfThePoolGetAThreadBetweenItems) {
    constexpr int kItems = 20'000;
    WorkPool pool(2);
    std::atomic<int> begun{0};
    std::mutex mutex;
    std::set<std::thread::id> threads;  // those that have worked on an item
    auto both_on_items = [&] {
        std::lock_guard lock(mutex);
        return threads.size() >= 2;
    };
    OrderedItems<int, int> items(pool, [&](const int& item) {
        begun.fetch_add(1);
        {
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        }
        // No item ends before both of the pool's threads are on items, however busy the machine.
        spin_until(both_on_items);
        return busy(item, 5);
    }, kItems);
    for (int i = 0; i < kItems; ++i) items.put(i);
    ASSERT_TRUE(spin_until(both_on_items));
    std::atomic<int> begun_when_it_ran{-1};
    PoolTask<int> side = pool.submit([&] {
        begun_when_it_ran = begun.load();
        return 0;
    }, QueuePlace::Front);
    for (int i = 0; i < kItems; ++i) EXPECT_EQ(items.take().second, i);
    ASSERT_TRUE(side.finished());
    // Run by a pool thread while items still waited; a helper that kept its thread to the last item
    // would have let it run only once every item had begun.
    EXPECT_GE(begun_when_it_ran.load(), 2);
    EXPECT_LT(begun_when_it_ran.load(), kItems - 2);
}

// Items not taken when it goes are never begun, and those being worked on are waited for: the work
// may use what the owner holds.
TEST(OrderedItems, GoingAwayWaitsForItemsBeingWorkedOnAndBeginsNoOther) {
    WorkPool pool(4);
    std::atomic<int> begun{0};
    std::atomic<int> running{0};
    std::atomic<bool> leaving{false};
    std::atomic<bool> release{false};
    int running_after = -1, begun_after = -1;
    // The items begun are held until their owner has begun to go.
    std::thread releaser([&] {
        spin_until([&] { return leaving.load(); });
        release = true;
    });
    {
        auto held = std::make_unique<int>(7);  // what the work uses of its owner's
        OrderedItems<int, int> items(pool, [&, value = held.get()](const int& item) {
            begun.fetch_add(1);
            running.fetch_add(1);
            spin_until([&] { return release.load(); });
            const int result = item + *value;
            running.fetch_sub(1);
            return result;
        }, 256);
        struct Leaving {
            std::atomic<bool>& flag;
            ~Leaving() { flag = true; }
        } leaving_first{leaving};  // goes before `items`
        for (int i = 0; i < 500; ++i) items.put(i);
        EXPECT_TRUE(spin_until([&] { return begun.load() > 0; }));
    }
    running_after = running.load();
    begun_after = begun.load();
    releaser.join();
    for (int i = 0; i < 4; ++i) pool.submit([] { return 0; }).get();
    EXPECT_EQ(running_after, 0);
    EXPECT_EQ(begun.load(), begun_after);
    EXPECT_LT(begun_after, 500);
}

// One thread per core the process may run on: a machine's cores are all used, also beyond eight.
TEST(WorkPool, DefaultSizeFollowsTheCoresThisProcessMayUse) {
    cpu_set_t original;
    ASSERT_EQ(::sched_getaffinity(0, sizeof original, &original), 0);
    std::vector<int> usable;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &original)) usable.push_back(cpu);
    const struct {
        std::size_t cores;
        std::size_t expected;
    } cases[] = {{1, 1}, {2, 2}, {8, 8}, {9, 9}, {15, 15},
                 {usable.size(), std::min<std::size_t>(usable.size(), kMaxFilePoolSize)}};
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
