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
#include <optional>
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

// A child process that holds the lock at `path` until it is killed.
class Holder {
public:
    explicit Holder(const std::filesystem::path& path) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            FileLock lock = acquire_file_lock(path);
            char byte = lock.held() ? 'y' : 'n';
            [[maybe_unused]] ssize_t ignored = ::write(ready[1], &byte, 1);
            ::pause();
            ::_exit(0);
        }
        char byte = 0;
        holds_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1 && byte == 'y';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~Holder() { kill(); }
    bool holds() const { return holds_; }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
    bool holds_ = false;
};

// Whether a lock is held is the kernel's to say, never what the file names: a lock file that no process holds
// is taken at once, whether it names this running process, process 1, a process that ended or nobody, and
// however old it is; one a live process holds is waited on, and the writer gives up after 20 s without
// touching it.
TEST(FileLock, ALockFileNobodyHoldsIsFreeWhateverItNames) {
    const pid_t zombie = ended_process(Reap::No);
    struct Case {
        const char* name;
        std::string content;
    };
    const std::vector<Case> cases = {
        {"names this running process", std::to_string(::getpid()) + "\n"},
        {"names process 1, committed to a repository", "1\n"},
        {"names a process that ended", std::to_string(ended_process(Reap::Yes)) + "\n"},
        {"names a process killed, not yet reaped", std::to_string(zombie) + "\n"},
        {"names nobody", ""},
        {"holds no id", "garbage\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "a.lock";
        write_file(path, c.content);
        FakeLockClock clock;
        FileLock lock = acquire_file_lock(path, clock);
        EXPECT_TRUE(lock.held());
        EXPECT_EQ(clock.sleeps(), 0);
        EXPECT_EQ(read_file(path), std::to_string(::getpid()) + "\n");
    }
    ::waitpid(zombie, nullptr, 0);

    TempDir dir;
    const auto path = dir / "a.lock";
    Holder holder(path);
    ASSERT_TRUE(holder.holds());
    const std::string content = read_file(path);
    FakeLockClock clock;
    FileLock lock = acquire_file_lock(path, clock);
    EXPECT_FALSE(lock.held());
    EXPECT_GE(clock.elapsed(), 20000ms);
    EXPECT_LT(clock.elapsed(), 20010ms);
    EXPECT_EQ(read_file(path), content) << "a live holder's lock is left alone";
}

// The window's try: a lock nobody holds is taken, a held one is left at once without any sleep.
TEST(FileLock, TryTakesALockNobodyHoldsAndNeverWaits) {
    struct Case {
        const char* name;
        std::optional<std::string> content;
        bool held_by_another;
    };
    const std::vector<Case> cases = {
        {"free", std::nullopt, false},
        {"a file naming this running process", std::to_string(::getpid()) + "\n", false},
        {"held by another process", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "missing/a.lock";
        if (c.content) write_file(path, *c.content);
        std::optional<Holder> holder;
        if (c.held_by_another) {
            holder.emplace(path);
            ASSERT_TRUE(holder->holds());
        }
        FakeLockClock clock;
        FileLock lock = try_file_lock(path, clock);
        EXPECT_EQ(lock.held(), !c.held_by_another);
        EXPECT_EQ(clock.sleeps(), 0);
        if (lock.held()) {
            EXPECT_EQ(read_file(path), std::to_string(::getpid()) + "\n");
        }
    }
}

// A writer killed while it held the lock leaves the file behind; the kernel let its lock go, so the next
// writer takes it at once.
TEST(FileLock, LockOfAKilledWriterIsTakenAtOnce) {
    TempDir dir;
    const auto path = dir / "a.lock";
    Holder holder(path);
    ASSERT_TRUE(holder.holds());
    {
        FakeLockClock clock;
        EXPECT_FALSE(try_file_lock(path, clock).held()) << "the holder still runs";
    }
    holder.kill();
    ASSERT_TRUE(std::filesystem::exists(path));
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

// Entries at the lock path that are no lock file are never followed nor removed, and never waited on: waiting
// would not change them. The wait fails at once, and the write's error says what is at the path.
TEST(FileLock, EntriesThatAreNoLockFileFailAtOnceSayingWhatTheyAre) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> plant;
        const char* found;
    };
    const std::vector<Case> cases = {
        {"dangling link", [](const auto& path) { std::filesystem::create_symlink("missing-target", path); }, "a link"},
        {"link to a file",
         [](const auto& path) {
             write_file(path.parent_path() / "target", "kept");
             std::filesystem::create_symlink("target", path);
         },
         "a link"},
        {"folder", [](const auto& path) { std::filesystem::create_directory(path); }, "a folder"},
        {"named pipe", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "a named pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "_index.lock";
        c.plant(path);
        const auto type = std::filesystem::symlink_status(path).type();
        FakeLockClock clock;
        FileLock lock = acquire_file_lock(path, clock);
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(clock.elapsed(), 0ms);
        EXPECT_EQ(lock.refusal(), LockRefusal::NotALockFile);
        EXPECT_EQ(lock_not_taken(lock).message,
                  "lock " + path.string() + " not taken: " + path.string() + " is " + c.found + ", not a lock file");
        EXPECT_FALSE(try_file_lock(path, clock).held());
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), type);
        EXPECT_FALSE(std::filesystem::exists(dir / "missing-target"));
        if (std::filesystem::exists(dir / "target")) {
            EXPECT_EQ(read_file(dir / "target"), "kept");
        }
    }
}

// A lock file that is a second name of another file is never written through: the other file keeps its
// contents, and the lock is taken on a file of its own.
TEST(FileLock, ALockFileThatIsAHardLinkIsReplacedNotWritten) {
    TempDir dir;
    TempDir elsewhere;
    write_file(elsewhere / "precious", "keep me\n");
    const auto path = dir / "memory.lock";
    std::filesystem::create_hard_link(elsewhere / "precious", path);
    FakeLockClock clock;
    {
        FileLock lock = acquire_file_lock(path, clock);
        ASSERT_TRUE(lock.held());
        EXPECT_EQ(read_file(path), std::to_string(::getpid()) + "\n");
        EXPECT_EQ(std::filesystem::hard_link_count(path), 1u);
    }
    EXPECT_EQ(read_file(elsewhere / "precious"), "keep me\n");
    EXPECT_EQ(std::filesystem::hard_link_count(elsewhere / "precious"), 1u);
}

// A lock another holder keeps is waited on only until the waiter's stop says so.
TEST(FileLock, AStopEndsTheWaitForAHeldLock) {
    TempDir dir;
    const auto path = dir / "a.lock";
    FileLock held = acquire_file_lock(path);
    ASSERT_TRUE(held.held());
    FakeLockClock clock;
    int asked = 0;
    FileLock lock = acquire_file_lock(path, clock, [&] { return ++asked > 3; });
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(lock.refusal(), LockRefusal::Stopped);
    EXPECT_LT(clock.elapsed(), 1s);
    EXPECT_EQ(lock_not_taken(lock).message, "lock " + path.string() + " not taken: the wait was stopped");
    EXPECT_TRUE(held.held());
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
