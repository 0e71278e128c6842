#include "vantorel_core/store/file_lock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

namespace vantorel_core {

namespace {

constexpr auto poll_interval = std::chrono::milliseconds(5);
constexpr auto stale_age = std::chrono::seconds(10);
constexpr auto give_up_after = std::chrono::seconds(20);

class SystemLockClock final : public LockClock {
public:
    std::chrono::steady_clock::time_point monotonic_now() const override { return std::chrono::steady_clock::now(); }
    std::filesystem::file_time_type file_now() const override { return std::filesystem::file_time_type::clock::now(); }
    void sleep(std::chrono::milliseconds duration) const override { std::this_thread::sleep_for(duration); }
};

void remove_ignoring_errors(const std::filesystem::path& path) { ::unlink(path.c_str()); }

}  // namespace

const LockClock& system_lock_clock() {
    static const SystemLockClock clock;
    return clock;
}

namespace {

LockFileIdentity identity_of(const struct stat& info) {
    return {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
            static_cast<long long>(info.st_ctim.tv_sec), static_cast<long long>(info.st_ctim.tv_nsec)};
}

}  // namespace

std::optional<LockFileIdentity> file_identity(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return identity_of(info);
}

FileLock::FileLock(std::filesystem::path path, bool held, LockFileIdentity identity)
    : path_(std::move(path)), held_(held), identity_(identity) {}

FileLock::FileLock(FileLock&& other) noexcept
    : path_(std::move(other.path_)), held_(other.held_), identity_(other.identity_) {
    other.held_ = false;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        held_ = other.held_;
        identity_ = other.identity_;
        other.held_ = false;
    }
    return *this;
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
    if (!held_) return;
    held_ = false;
    // Only our own file is deleted: after a stale take-over the file at the path belongs to the next holder.
    if (file_identity(path_) == identity_) remove_ignoring_errors(path_);
}

FileLock acquire_file_lock(const std::filesystem::path& path, const LockClock& clock) {
    const auto start = clock.monotonic_now();
    for (;;) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            std::string content = std::to_string(::getpid()) + "\n";
            [[maybe_unused]] ssize_t ignored = ::write(fd, content.data(), content.size());
            struct stat created {};
            ::fstat(fd, &created);
            ::close(fd);
            return FileLock(path, true, identity_of(created));
        }
        const int open_error = errno;
        const bool waited_too_long = clock.monotonic_now() - start >= give_up_after;
        if (open_error == EEXIST) {
            // The entry's age, when it can be read: a dangling link or an entry that vanished between
            // our attempt and this look has none, and is simply waited on like a live lock (deleting
            // "it" at once could delete the lock of whoever created the next one).
            std::error_code error;
            auto modified = std::filesystem::last_write_time(path, error);
            const bool stale = !error && clock.file_now() - modified > stale_age;
            if (stale || waited_too_long) {
                // A stale lock, or a live one held past the limit, is taken over. When the entry cannot
                // be deleted (a folder, say) the writer goes on without the lock after the limit.
                if (::unlink(path.c_str()) == 0) continue;
                if (errno != ENOENT && waited_too_long) return FileLock(path, false, {});
            }
            clock.sleep(poll_interval);
            continue;
        }
        if (path.has_parent_path()) {
            std::error_code ignored;
            std::filesystem::create_directories(path.parent_path(), ignored);
        }
        if (waited_too_long) return FileLock(path, false, {});
        clock.sleep(poll_interval);
    }
}

}  // namespace vantorel_core
