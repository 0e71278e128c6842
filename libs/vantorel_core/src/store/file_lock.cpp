#include "vantorel_core/store/file_lock.hpp"
#include "vantorel_core/store/file_lock_try.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

FileLock::FileLock(std::filesystem::path path) : path_(std::move(path)) {}

FileLock::FileLock(std::filesystem::path path, FileDescriptor held) : path_(std::move(path)), held_(std::move(held)) {}

FileLock::FileLock(FileLock&& other) noexcept : path_(std::move(other.path_)), held_(std::move(other.held_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        held_ = std::move(other.held_);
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

enum class Attempt { Taken, Held, Failed };

// One try: open the lock file (creating it when missing, never following a link), take its flock without
// waiting, and make sure the path still names the file that was locked.
Attempt attempt_lock(const std::filesystem::path& path, FileLock& taken) {
    for (int round = 0; round < 4; ++round) {
        // O_NONBLOCK: a named pipe planted at the path is refused below instead of waited on.
        FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
        if (!fd.is_open()) {
            if (errno == ENOENT && path.has_parent_path()) {
                std::error_code ignored;
                std::filesystem::create_directories(path.parent_path(), ignored);
            }
            return Attempt::Failed;
        }
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return Attempt::Failed;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? Attempt::Held : Attempt::Failed;
        // The holder before us deletes the file before it lets the flock go: a file we locked after that is
        // no longer at the path, and the next round opens the one that is.
        if (!path_names(path, fd.get())) continue;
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
    return Error{"lock " + lock.path().string() + " not taken: held by a running process"};
}

FileLock try_file_lock(const std::filesystem::path& path, const LockClock&) {
    FileLock taken(path);
    if (attempt_lock(path, taken) == Attempt::Failed) (void)attempt_lock(path, taken);
    return taken;
}

FileLock acquire_file_lock(const std::filesystem::path& path, const LockClock& clock) {
    const auto start = clock.monotonic_now();
    for (;;) {
        FileLock taken(path);
        if (attempt_lock(path, taken) == Attempt::Taken) return taken;
        // A live holder is never robbed of its lock: the write that cannot get it fails instead.
        if (clock.monotonic_now() - start >= give_up_after) return FileLock(path);
        clock.sleep(poll_interval);
    }
}

}  // namespace vantorel_core
