#pragma once
// Lock files that serialise read-modify-write cycles on a shared file across threads and processes.
// The lock file holds the creator's process id and a line feed. A lock whose creator still runs is never
// taken from it; one whose creator is gone is abandoned and taken at once (file_lock_try.hpp: without waiting).

#include <chrono>
#include <filesystem>
#include <optional>

namespace vantorel_core {

// The clocks and the sleep the lock waits with, replaceable in tests.
class LockClock {
public:
    virtual ~LockClock() = default;
    virtual std::chrono::steady_clock::time_point monotonic_now() const = 0;
    virtual std::filesystem::file_time_type file_now() const = 0;
    virtual void sleep(std::chrono::milliseconds duration) const = 0;
};
const LockClock& system_lock_clock();

// Which file a guard created: device and inode, plus the change time, because a file system may hand a
// deleted file's inode straight to the next file created.
struct LockFileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long change_seconds = 0;
    long long change_nanoseconds = 0;

    bool operator==(const LockFileIdentity&) const = default;
};

// The identity of the entry at `path` itself (a link is not followed); none when nothing is there. It tells
// any file apart from the one that was there before: a replacement, a rewrite or a deletion moves it.
std::optional<LockFileIdentity> file_identity(const std::filesystem::path& path);

// The guard `acquire_file_lock` gives. When `held`, dropping it deletes the lock file, but only if the file
// at the path is still the one this guard created: a waiter that took a stale lock over keeps its own file.
class FileLock {
public:
    FileLock() = default;
    FileLock(std::filesystem::path path, bool held, LockFileIdentity identity);
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    const std::filesystem::path& path() const { return path_; }
    bool held() const { return held_; }
    // Releases now instead of at the end of the guard's life.
    void release();

private:
    std::filesystem::path path_;
    bool held_ = false;
    LockFileIdentity identity_;
};

// Blocks until the lock file at `path` is created by this call, polling every 5 ms and sleeping between any
// two tries. An abandoned lock is removed and taken at once: its owner process is no longer running, or it
// names no owner and is more than 10 s old. A lock whose owner runs is waited on whatever its age; after 20 s
// without the lock (held, or an entry that cannot be created or removed, such as a folder) the call gives up
// and held() is false, and the caller's write fails instead of going on unlocked.
FileLock acquire_file_lock(const std::filesystem::path& path, const LockClock& clock = system_lock_clock());

}  // namespace vantorel_core
