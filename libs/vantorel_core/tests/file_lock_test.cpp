#include "vantorel_core/store/file_lock.hpp"
#include "vantorel_core/store/file_lock_try.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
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

// A clock whose time moves only when the lock sleeps, so the 20 s paths take no real time; files age by the
// time slept too.
class FakeLockClock final : public LockClock {
public:
    std::chrono::steady_clock::time_point monotonic_now() const override { return start_ + elapsed_; }
    std::filesystem::file_time_type file_now() const override { return file_start_ + elapsed_; }
    void sleep(std::chrono::milliseconds duration) const override {
        elapsed_ += duration;
        ++sleeps_;
    }
    std::chrono::milliseconds elapsed() const { return elapsed_; }
    int sleeps() const { return sleeps_; }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::filesystem::file_time_type file_start_ = std::filesystem::file_time_type::clock::now();
    mutable std::chrono::milliseconds elapsed_{0};
    mutable int sleeps_ = 0;
};

// Ages the entry itself (a link is not followed) to `age` at the clock's start.
void set_age(const std::filesystem::path& path, std::chrono::seconds age, const FakeLockClock& clock) {
    const auto since_epoch = std::chrono::file_clock::to_sys(clock.file_now() - age).time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(seconds.count()),
                                static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count())}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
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

// The id of a process that has ended: a child that exits at once, reaped (`Reap::Yes`) or left a zombie.
enum class Reap { Yes, No };
pid_t ended_process(Reap reap) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | (reap == Reap::Yes ? 0 : WNOWAIT));
    return child;
}

// Who holds a lock decides, never its age alone: a running owner keeps it however old it is, and the writer
// gives up after 20 s without touching it; a lock whose owner is gone is taken at once, however young; a lock
// naming no owner is taken once it is more than 10 s old.
TEST(FileLock, OnlyAnAbandonedLockIsTakenOver) {
    const pid_t zombie = ended_process(Reap::No);
    struct Case {
        const char* name;
        std::string content;
        std::chrono::seconds age;
        bool held;
        std::chrono::milliseconds waited;
    };
    const std::vector<Case> cases = {
        {"running owner, an hour old", std::to_string(::getpid()) + "\n", 3600s, false, 20000ms},
        {"running owner of another user", "1\n", 60s, false, 20000ms},
        {"owner gone, just written", std::to_string(ended_process(Reap::Yes)) + "\n", 0s, true, 0ms},
        {"owner killed, not yet reaped", std::to_string(zombie) + "\n", 0s, true, 0ms},
        {"no owner, 11 s old", "", 11s, true, 0ms},
        {"no owner, 4 s old", "garbage\n", 4s, true, 6005ms},
        {"an id past the end of its line", "12x\n", 11s, true, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "a.lock";
        write_file(path, c.content);
        FakeLockClock clock;
        set_age(path, c.age, clock);
        FileLock lock = acquire_file_lock(path, clock);
        EXPECT_EQ(lock.held(), c.held);
        EXPECT_GE(clock.elapsed(), c.waited);
        EXPECT_LT(clock.elapsed(), c.waited + 10ms);
        if (!c.held) {
            EXPECT_EQ(read_file(path), c.content) << "a live holder's lock is left alone";
        }
    }
    ::waitpid(zombie, nullptr, 0);
}

// The window's try: a free or abandoned lock is taken, a held one is left at once without any sleep.
TEST(FileLock, TryTakesAFreeOrAbandonedLockAndNeverWaits) {
    struct Case {
        const char* name;
        std::optional<std::string> content;
        bool held;
    };
    const std::vector<Case> cases = {
        {"free", std::nullopt, true},
        {"owner gone", std::to_string(ended_process(Reap::Yes)) + "\n", true},
        {"owner running", std::to_string(::getpid()) + "\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "missing/a.lock";
        if (c.content) write_file(path, *c.content);
        FakeLockClock clock;
        FileLock lock = try_file_lock(path, clock);
        EXPECT_EQ(lock.held(), c.held);
        EXPECT_EQ(clock.sleeps(), 0);
        if (c.held) {
            EXPECT_EQ(read_file(path), std::to_string(::getpid()) + "\n");
        }
    }
}

// A writer killed while it held the lock leaves the file behind; the next writer takes it at once.
TEST(FileLock, LockOfAKilledWriterIsTakenAtOnce) {
    TempDir dir;
    const auto path = dir / "a.lock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileLock lock = acquire_file_lock(path);
        char byte = lock.held() ? 'y' : 'n';
        [[maybe_unused]] ssize_t ignored = ::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    ::close(ready[0]);
    ::close(ready[1]);
    {
        FakeLockClock clock;
        EXPECT_FALSE(try_file_lock(path, clock).held()) << "the holder still runs";
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    FakeLockClock clock;
    FileLock lock = acquire_file_lock(path, clock);
    EXPECT_TRUE(lock.held());
    EXPECT_EQ(clock.sleeps(), 0);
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

// Entries at the lock path that name no owner: every try is followed by a sleep, a dangling link is removed
// once it is 10 s old, and an entry that cannot be removed leaves the writer without the lock after 20 s.
// (A spinning waiter would never return here, since the fake clock moves only in sleep.)
TEST(FileLock, EntriesThatAreNoLockFileEndAfterTwentySeconds) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> plant;
        std::chrono::seconds age;
        bool held;
        std::chrono::milliseconds waited;
    };
    const std::vector<Case> cases = {
        {"dangling link", [](const auto& path) { std::filesystem::create_symlink("missing-target", path); }, 0s, true,
         10005ms},
        {"young folder", [](const auto& path) { std::filesystem::create_directory(path); }, 0s, false, 20000ms},
        {"old folder", [](const auto& path) { std::filesystem::create_directory(path); }, 60s, false, 20000ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "_index.lock";
        c.plant(path);
        FakeLockClock clock;
        set_age(path, c.age, clock);
        FileLock lock = acquire_file_lock(path, clock);
        EXPECT_EQ(lock.held(), c.held);
        EXPECT_GE(clock.elapsed(), c.waited);
        EXPECT_LT(clock.elapsed(), c.waited + 10ms);
        EXPECT_GE(clock.sleeps(), c.waited.count() / 5);
    }
}

TEST(FileLock, ReleaseKeepsALockThatIsNoLongerOurs) {
    TempDir dir;
    const auto path = dir / "a.lock";
    FileLock first = acquire_file_lock(path);
    ASSERT_TRUE(first.held());
    // The file was replaced behind the guard's back: the one at the path now is another's.
    std::filesystem::remove(path);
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
