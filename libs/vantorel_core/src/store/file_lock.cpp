#include "vantorel_core/store/file_lock.hpp"
#include "vantorel_core/store/file_lock_try.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>

namespace vantorel_core {

namespace {

using platform::process::FileDescriptor;

constexpr auto poll_interval = std::chrono::milliseconds(5);
constexpr auto give_up_after = std::chrono::seconds(20);

class SystemLockClock final : public LockClock {
public:
    std::chrono::steady_clock::time_point monotonic_now() const override { return std::chrono::steady_clock::now(); }
    void sleep(std::chrono::milliseconds duration) const override { std::this_thread::sleep_for(duration); }
};

LockFileIdentity identity_of(const struct stat& info) {
    return {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
            static_cast<long long>(info.st_ctim.tv_sec), static_cast<long long>(info.st_ctim.tv_nsec)};
}

// Whether the path still names the file open as `fd` (not one made after it was deleted, nor nothing).
bool path_names(const std::filesystem::path& path, int fd) {
    struct stat at_path {};
    struct stat open_file {};
    if (::lstat(path.c_str(), &at_path) != 0 || ::fstat(fd, &open_file) != 0) return false;
    return at_path.st_dev == open_file.st_dev && at_path.st_ino == open_file.st_ino;
}

}  // namespace

const LockClock& system_lock_clock() {
    static const SystemLockClock clock;
    return clock;
}

std::optional<LockFileIdentity> file_identity(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return identity_of(info);
}

FileLock::FileLock(std::filesystem::path path, LockRefusal refusal, std::string what)
    : path_(std::move(path)), refusal_(refusal), found_instead_(std::move(what)) {}

FileLock::FileLock(std::filesystem::path path, FileDescriptor held) : path_(std::move(path)), held_(std::move(held)) {}

FileLock::FileLock(FileLock&& other) noexcept
    : path_(std::move(other.path_)),
      held_(std::move(other.held_)),
      refusal_(other.refusal_),
      found_instead_(std::move(other.found_instead_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        held_ = std::move(other.held_);
        refusal_ = other.refusal_;
        found_instead_ = std::move(other.found_instead_);
    }
    return *this;
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
    if (!held_.is_open()) return;
    // Deleted while the flock is still held, and only while the path names our file: a waiter that opened
    // it meanwhile finds, once it has the flock, that the path no longer names it, and tries again.
    if (path_names(path_, held_.get())) ::unlink(path_.c_str());
    held_.close();
}

namespace {

enum class Attempt { Taken, Held, Failed, NotALockFile };

// What an entry that is no lock file is, in the words of the error a write gives.
std::string kind_of_entry(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a link";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// One try: open the lock file (creating it when missing, never following a link), take its flock without
// waiting, and make sure the path still names the file that was locked. `what` gets what is at the path
// when that is no lock file.
Attempt attempt_lock(const std::filesystem::path& path, FileLock& taken, std::string& what) {
    for (int round = 0; round < 4; ++round) {
        // O_NONBLOCK: a named pipe planted at the path is refused below instead of waited on.
        FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
        if (!fd.is_open()) {
            const int open_error = errno;
            struct stat entry {};
            if (::lstat(path.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode)) {
                what = kind_of_entry(entry.st_mode);
                return Attempt::NotALockFile;
            }
            if (open_error == ENOENT && path.has_parent_path()) {
                std::error_code ignored;
                std::filesystem::create_directories(path.parent_path(), ignored);
            }
            return Attempt::Failed;
        }
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0) return Attempt::Failed;
        if (!S_ISREG(info.st_mode)) {
            what = kind_of_entry(info.st_mode);
            return Attempt::NotALockFile;
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? Attempt::Held : Attempt::Failed;
        // The holder before us deletes the file before it lets the flock go: a file we locked after that is
        // no longer at the path, and the next round opens the one that is.
        if (!path_names(path, fd.get())) continue;
        // A second name of another file (a hard link planted at the path) is no lock file of ours: writing
        // the owner into it would overwrite that file. Its name here goes; the next round makes our own.
        if (::fstat(fd.get(), &info) != 0) return Attempt::Failed;
        if (info.st_nlink > 1) {
            ::unlink(path.c_str());
            continue;
        }
        const std::string owner = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd.get(), 0) == 0) {
            [[maybe_unused]] const ssize_t ignored = ::pwrite(fd.get(), owner.data(), owner.size(), 0);
        }
        taken = FileLock(path, std::move(fd));
        return Attempt::Taken;
    }
    return Attempt::Held;
}

}  // namespace

Error lock_not_taken(const FileLock& lock) {
    switch (lock.refusal()) {
        case LockRefusal::Stopped: return Error{"lock " + lock.path().string() + " not taken: the wait was stopped"};
        case LockRefusal::NotALockFile:
            return Error{"lock " + lock.path().string() + " not taken: " + lock.path().string() + " is " +
                         lock.found_instead() + ", not a lock file"};
        case LockRefusal::Held: break;
    }
    return Error{"lock " + lock.path().string() + " not taken: held by a running process"};
}

FileLock try_file_lock(const std::filesystem::path& path, const LockClock&) {
    FileLock taken(path);
    std::string what;
    Attempt attempt = attempt_lock(path, taken, what);
    if (attempt == Attempt::Failed) attempt = attempt_lock(path, taken, what);
    if (attempt == Attempt::NotALockFile) return FileLock(path, LockRefusal::NotALockFile, what);
    return taken;
}

FileLock acquire_file_lock(const std::filesystem::path& path, const LockClock& clock, const StopCheck& stop) {
    FileLock taken(path);
    std::string what;
    bool not_a_lock_file = false;
    const WaitEnd end = wait_in_slices(
        {clock.monotonic_now() + give_up_after, stop, [&clock] { return clock.monotonic_now(); }},
        [&](std::chrono::milliseconds slice) {
            switch (attempt_lock(path, taken, what)) {
                case Attempt::Taken: return true;
                case Attempt::NotALockFile: not_a_lock_file = true; return true;
                // A live holder is never robbed of its lock: the write that cannot get it fails instead.
                case Attempt::Held:
                case Attempt::Failed: break;
            }
            clock.sleep(std::min(slice, std::chrono::duration_cast<std::chrono::milliseconds>(poll_interval)));
            return false;
        });
    if (not_a_lock_file) return FileLock(path, LockRefusal::NotALockFile, what);
    if (end == WaitEnd::Ready) return taken;
    return FileLock(path, end == WaitEnd::Stopped ? LockRefusal::Stopped : LockRefusal::Held);
}

}  // namespace vantorel_core
