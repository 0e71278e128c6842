#include "vantorel_core/store/file_lock.hpp"
#include "vantorel_core/store/file_lock_try.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <thread>

#include "platform/process/self.hpp"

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

namespace {

enum class Attempt { Taken, Held, Failed };

// The process id on the lock file's first line; none when the file cannot be read or the line is no id.
std::optional<int> lock_owner(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    char buffer[32];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (got <= 0) return std::nullopt;
    const std::string_view text(buffer, static_cast<std::size_t>(got));
    const std::string_view line = text.substr(0, text.find('\n'));
    int pid = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), pid);
    if (error != std::errc() || end != line.data() + line.size() || pid <= 0) return std::nullopt;
    return pid;
}

// Whether the entry at the lock path belongs to nobody: its owner process is gone, or it names no owner
// and has not been touched for 10 s (a writer killed between creating the file and writing its id).
bool abandoned(const std::filesystem::path& path, const LockClock& clock) {
    if (std::optional<int> owner = lock_owner(path)) return !platform::process::process_running(*owner);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    // The entry's own time (a link is not followed), on the file clock, whose epoch is not the system's.
    const std::chrono::system_clock::time_point modified_sys(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    const std::filesystem::file_time_type modified = std::chrono::file_clock::from_sys(modified_sys);
    return clock.file_now() - modified > stale_age;
}

// One try: create the lock file, or remove an abandoned one and create it then.
Attempt attempt_lock(const std::filesystem::path& path, const LockClock& clock, FileLock& taken) {
    for (int round = 0; round < 2; ++round) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const std::string content = std::to_string(::getpid()) + "\n";
            [[maybe_unused]] ssize_t ignored = ::write(fd, content.data(), content.size());
            struct stat created {};
            ::fstat(fd, &created);
            ::close(fd);
            taken = FileLock(path, true, identity_of(created));
            return Attempt::Taken;
        }
        if (errno != EEXIST) {
            if (path.has_parent_path()) {
                std::error_code ignored;
                std::filesystem::create_directories(path.parent_path(), ignored);
            }
            return Attempt::Failed;
        }
        // The entry is judged, then removed only if it is still the entry that was judged: a waiter that
        // removed it first may already hold a new lock at the path. An entry that cannot be removed (a
        // folder) is waited on.
        const std::optional<LockFileIdentity> judged = file_identity(path);
        if (!judged || !abandoned(path, clock)) return Attempt::Held;
        if (file_identity(path) != judged || ::unlink(path.c_str()) != 0) return Attempt::Held;
    }
    return Attempt::Held;
}

}  // namespace

Error lock_not_taken(const FileLock& lock) {
    return Error{"lock " + lock.path().string() + " not taken: held by a running process"};
}

FileLock try_file_lock(const std::filesystem::path& path, const LockClock& clock) {
    FileLock taken;
    if (attempt_lock(path, clock, taken) == Attempt::Failed) (void)attempt_lock(path, clock, taken);
    return taken;
}

FileLock acquire_file_lock(const std::filesystem::path& path, const LockClock& clock) {
    const auto start = clock.monotonic_now();
    for (;;) {
        FileLock taken;
        if (attempt_lock(path, clock, taken) == Attempt::Taken) return taken;
        // A live holder is never robbed of its lock: the write that cannot get it fails instead.
        if (clock.monotonic_now() - start >= give_up_after) return FileLock(path, false, {});
        clock.sleep(poll_interval);
    }
}

}  // namespace vantorel_core
