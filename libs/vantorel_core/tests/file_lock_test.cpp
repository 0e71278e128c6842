#include "vantorel_core/store/file_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <vector>
#include <thread>

#include "testing/temp_dir.hpp"

namespace vantorel_core {
namespace {

using namespace std::chrono_literals;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// A clock whose time moves only when the lock sleeps, so the 20 s paths take no real time.
class FakeLockClock final : public LockClock {
public:
    std::chrono::steady_clock::time_point monotonic_now() const override { return start_ + elapsed_; }
    std::filesystem::file_time_type file_now() const override { return std::filesystem::file_time_type::clock::now(); }
    void sleep(std::chrono::milliseconds duration) const override {
        elapsed_ += duration;
        ++sleeps_;
    }
    std::chrono::milliseconds elapsed() const { return elapsed_; }
    int sleeps() const { return sleeps_; }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    mutable std::chrono::milliseconds elapsed_{0};
    mutable int sleeps_ = 0;
};

void set_age(const std::filesystem::path& path, std::chrono::seconds age) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
}

TEST(FileLock, HoldsThePidAndReleasesOnDrop) {
    TempDir dir;
    const auto path = dir / "x/_index.lock";  // the missing folder is created on the second attempt
    FakeLockClock clock;
    {
        FileLock lock = acquire_file_lock(path, clock);
        EXPECT_TRUE(lock.held());
        EXPECT_EQ(read_file(path), std::to_string(::getpid()) + "\n");
        EXPECT_EQ(clock.sleeps(), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(FileLock, StaleLockIsTakenAtOnce) {
    TempDir dir;
    const auto path = dir / "a.lock";
    struct Case {
        std::chrono::seconds age;
        bool stale;
    };
    for (Case c : {Case{11s, true}, Case{9s, false}}) {
        write_file(path, "999999\n");
        set_age(path, c.age);
        FakeLockClock clock;
        FileLock lock = acquire_file_lock(path, clock);
        EXPECT_TRUE(lock.held());
        if (c.stale) {
            EXPECT_EQ(clock.sleeps(), 0) << c.age.count();
        } else {
            // A live lock is waited on until the 20 s take-over.
            EXPECT_GE(clock.elapsed(), 20s);
            EXPECT_LT(clock.elapsed(), 20s + 10ms);
        }
    }
}

TEST(FileLock, LockThatCannotBeCreatedGivesUpAfterTwentySeconds) {
    TempDir dir;
    write_file(dir / "plain", "not a folder");
    FakeLockClock clock;
    FileLock lock = acquire_file_lock(dir / "plain/_index.lock", clock);
    EXPECT_FALSE(lock.held());
    EXPECT_GE(clock.elapsed(), 20s);
    lock.release();
    EXPECT_EQ(read_file(dir / "plain"), "not a folder");
}

// Entries at the lock path that the waiter can neither age nor delete: every try is followed by a sleep,
// and after the 20 s the writer goes on, with the lock when the entry could be removed and without it
// otherwise. (A spinning waiter would never return here, since the fake clock moves only in sleep.)
TEST(FileLock, EntriesThatAreNoLockFileEndAfterTwentySeconds) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> plant;
        bool held;
    };
    const std::vector<Case> cases = {
        {"dangling link", [](const auto& path) { std::filesystem::create_symlink("missing-target", path); }, true},
        {"young folder", [](const auto& path) { std::filesystem::create_directory(path); }, false},
        {"old folder",
         [](const auto& path) {
             std::filesystem::create_directory(path);
             set_age(path, 60s);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "_index.lock";
        c.plant(path);
        FakeLockClock clock;
        FileLock lock = acquire_file_lock(path, clock);
        EXPECT_EQ(lock.held(), c.held);
        EXPECT_GE(clock.elapsed(), 20s);
        EXPECT_LT(clock.elapsed(), 20s + 10ms);
        EXPECT_GE(clock.sleeps(), 20000 / 5);
    }
}

TEST(FileLock, ReleaseKeepsALockThatIsNoLongerOurs) {
    TempDir dir;
    const auto path = dir / "a.lock";
    FileLock first = acquire_file_lock(path);
    ASSERT_TRUE(first.held());
    // Another holder takes the stale lock over: a new file now stands at the path.
    set_age(path, 11s);
    FileLock second = acquire_file_lock(path);
    ASSERT_TRUE(second.held());
    first.release();
    EXPECT_TRUE(std::filesystem::exists(path));
    second.release();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(FileLock, TwoProcessesNeverHoldItAtOnce) {
    TempDir dir;
    const auto lock_path = dir / "shared.lock";
    const auto counter_path = dir / "counter";
    write_file(counter_path, "0");
    constexpr int rounds = 100;
    auto work = [&] {
        for (int i = 0; i < rounds; ++i) {
            FileLock lock = acquire_file_lock(lock_path);
            int value = std::stoi(read_file(counter_path));
            write_file(counter_path, std::to_string(value + 1));
        }
    };
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        work();
        ::_exit(0);
    }
    work();
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read_file(counter_path), std::to_string(2 * rounds));
    EXPECT_FALSE(std::filesystem::exists(lock_path));
}

TEST(FileLock, ManyThreadsNeverHoldItAtOnce) {
    TempDir dir;
    const auto lock_path = dir / "shared.lock";
    const auto counter_path = dir / "counter";
    write_file(counter_path, "0");
    constexpr int threads = 8;
    constexpr int rounds = 40;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                FileLock lock = acquire_file_lock(lock_path);
                int value = std::stoi(read_file(counter_path));
                write_file(counter_path, std::to_string(value + 1));
            }
        });
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(read_file(counter_path), std::to_string(threads * rounds));
}

TEST(FileLock, WaiterTakesTheLockWhenTheHolderReleasesIt) {
    TempDir dir;
    const auto path = dir / "a.lock";
    FileLock holder = acquire_file_lock(path);
    std::thread releaser([&] {
        std::this_thread::sleep_for(30ms);
        holder.release();
    });
    FileLock waiter = acquire_file_lock(path);
    releaser.join();
    EXPECT_TRUE(waiter.held());
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace vantorel_core
