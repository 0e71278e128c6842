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
#include <string>

#include "base/stop_wait.hpp"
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

// Why a guard holds nothing: another process held the lock all along, the wait was stopped, or the entry
// at the lock path is no lock file (a folder, a link, a named pipe, a socket or a device), which waiting
// would never change.
enum class LockRefusal { Held, Stopped, NotALockFile };

// The guard `acquire_file_lock` gives. When `held`, it keeps the lock file open with its flock; dropping it
// deletes the file while still holding the flock (so no waiter takes a file that is going away), then closes it.
class FileLock {
public:
    FileLock() = default;
    // A guard that holds nothing, for `path`; `what` names the entry there when it is no lock file.
    explicit FileLock(std::filesystem::path path, LockRefusal refusal = LockRefusal::Held, std::string what = {});
    FileLock(std::filesystem::path path, platform::process::FileDescriptor held);
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    const std::filesystem::path& path() const { return path_; }
    bool held() const { return held_.is_open(); }
    // Why nothing is held; meaningless while held.
    LockRefusal refusal() const { return refusal_; }
    // For NotALockFile: what is at the path instead ("a folder", …).
    const std::string& found_instead() const { return found_instead_; }
    // Releases now instead of at the end of the guard's life.
    void release();

private:
    std::filesystem::path path_;
    // The lock file, open with its flock held; closed when nothing is held.
    platform::process::FileDescriptor held_;
    LockRefusal refusal_ = LockRefusal::Held;
    std::string found_instead_;
};

// Blocks until this call holds the lock at `path`, trying every 5 ms and sleeping between any two tries. The
// lock file is created when missing (with its folder), or taken over when it is there and no process holds
// it; a lock file that is a hard link (another name of some other file) is never written: its name is
// removed, the other file left as it is, and a lock file of its own made in its place. A lock another
// process or thread holds is waited on until `stop` says so (asked before every try) or 20 s have passed
// without it; an entry at the path that is no lock file (a folder, a link, a named pipe, …; never followed
// nor removed) fails at once. Then held() is false, refusal() says why, and the caller's write fails
// instead of going on unlocked.
FileLock acquire_file_lock(const std::filesystem::path& path, const LockClock& clock = system_lock_clock(),
                           const StopCheck& stop = {});

}  // namespace vantorel_core
