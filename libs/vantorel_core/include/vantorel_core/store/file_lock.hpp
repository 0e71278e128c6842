#pragma once
// Lock files that serialise read-modify-write cycles on a shared file across threads and processes.
// Who owns a lock is the kernel's to say: the owner holds an exclusive flock on the lock file for as long as
// it writes, and the kernel lets it go when the owner's descriptor closes, however the owner ends. A lock file
// that no process holds so is free, whatever it says: one committed to a repository, copied with a folder,
// or left by a process whose id another process has since taken never blocks anyone. The file still holds
// its owner's process id and a line feed, for people who look at it.

#include <chrono>
#include <filesystem>
#include <optional>

#include "platform/process/pipe.hpp"

namespace vantorel_core {

// The clock and the sleep the lock waits with, replaceable in tests.
class LockClock {
public:
    virtual ~LockClock() = default;
    virtual std::chrono::steady_clock::time_point monotonic_now() const = 0;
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

// The guard `acquire_file_lock` gives. When `held`, it keeps the lock file open with its flock; dropping it
// deletes the file while still holding the flock (so no waiter takes a file that is going away), then closes it.
class FileLock {
public:
    FileLock() = default;
    // A guard that holds nothing, for `path`.
    explicit FileLock(std::filesystem::path path);
    FileLock(std::filesystem::path path, platform::process::FileDescriptor held);
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    const std::filesystem::path& path() const { return path_; }
    bool held() const { return held_.is_open(); }
    // Releases now instead of at the end of the guard's life.
    void release();

private:
    std::filesystem::path path_;
    // The lock file, open with its flock held; closed when nothing is held.
    platform::process::FileDescriptor held_;
};

// Blocks until this call holds the lock at `path`, trying every 5 ms and sleeping between any two tries. The
// lock file is created when missing (with its folder), or taken over when it is there and no process holds
// it. A lock another process or thread holds is waited on; after 20 s without the lock (held, or an entry at
// the path that is no lock file, such as a folder or a link, which is never followed nor removed) the call
// gives up and held() is false, and the caller's write fails instead of going on unlocked.
FileLock acquire_file_lock(const std::filesystem::path& path, const LockClock& clock = system_lock_clock());

}  // namespace vantorel_core
