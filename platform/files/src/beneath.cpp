#include "platform/files/beneath.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <string>

namespace platform::files {

namespace {

using platform::process::FileDescriptor;
using platform::process::system_error;

// Set once the kernel (or a seccomp filter) has said that openat2 is not there.
std::atomic<bool> openat2_missing{false};

bool lies_below(const std::filesystem::path& root, const std::filesystem::path& path) {
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty()) continue;
        if (p == path.end() || *r != *p) return false;
    }
    return true;
}

// The fallback for kernels without openat2: open, then check where the descriptor really points.
Outcome<FileDescriptor> open_then_check(const std::filesystem::path& root, const std::filesystem::path& relative,
                                        int flags, mode_t mode) {
    const std::filesystem::path full = relative.empty() ? root : root / relative;
    FileDescriptor fd(::open(full.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, mode));
    if (!fd.is_open()) return system_error(errno);
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd.get());
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length < 0) return system_error(errno);
    if (!lies_below(root, std::filesystem::path(std::string(target, static_cast<std::size_t>(length)))))
        return system_error(EXDEV);
    return fd;
}

Outcome<FileDescriptor> open_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                     int flags, mode_t mode) {
    if (!openat2_missing.load(std::memory_order_relaxed)) {
        FileDescriptor root_fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!root_fd.is_open()) return system_error(errno);
        open_how how{};
        how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
        how.mode = (flags & O_CREAT) ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const std::string path = relative.empty() ? std::string(".") : relative.string();
        const long fd = ::syscall(SYS_openat2, root_fd.get(), path.c_str(), &how, sizeof how);
        if (fd >= 0) return FileDescriptor(static_cast<int>(fd));
        if (errno != ENOSYS && errno != EPERM) return system_error(errno);
        // EPERM may be a seccomp filter that does not know the call; an honest EPERM comes back below.
        if (errno == ENOSYS) openat2_missing.store(true, std::memory_order_relaxed);
    }
    return open_then_check(root, relative, flags, mode);
}

Outcome<void> write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return system_error(errno);
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

Outcome<void> write_all_at(int fd, std::string_view content) {
    off_t offset = 0;
    while (!content.empty()) {
        const ssize_t written = ::pwrite(fd, content.data(), content.size(), offset);
        if (written < 0) {
            if (errno == EINTR) continue;
            return system_error(errno);
        }
        content.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return {};
}

Outcome<std::string> read_all_at(int fd) {
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
        if (got < 0) {
            if (errno == EINTR) continue;
            return system_error(errno);
        }
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// Something other than a regular file (a device, a named pipe) is written through as it is.
Outcome<void> write_through(int dir_fd, const std::string& name, std::string_view content) {
    FileDescriptor fd(::openat(dir_fd, name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.is_open()) return system_error(errno);
    if (auto written = write_all(fd.get(), content); !written) return written;
    if (::close(fd.release()) != 0) return system_error(errno);
    return {};
}

// Rewrites the file's own bytes, so every name of the file and its owner, group and mode stay as they
// were. The old bytes are kept in memory: when a step fails (a full disk, a size limit), they are written
// back and the length restored, so the file is never left cut. Their blocks were already the file's, so
// putting them back needs no new space.
Outcome<void> rewrite_in_place(int dir_fd, const std::string& name, std::string_view content) {
    bool created = false;
    FileDescriptor fd(::openat(dir_fd, name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.is_open() && errno == ENOENT) {
        fd = FileDescriptor(::openat(dir_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        created = fd.is_open();
    }
    if (!fd.is_open()) return system_error(errno);
    auto original = read_all_at(fd.get());
    if (!original) return original.error();

    const auto restore = [&](int error) -> Outcome<void> {
        if (created) {
            ::unlinkat(dir_fd, name.c_str(), 0);
        } else {
            (void)write_all_at(fd.get(), *original);
            (void)::ftruncate(fd.get(), static_cast<off_t>(original->size()));
            (void)::fsync(fd.get());
        }
        return system_error(error);
    };
    if (auto written = write_all_at(fd.get(), content); !written) return restore(written.error().code);
    if (::ftruncate(fd.get(), static_cast<off_t>(content.size())) != 0) return restore(errno);
    if (::fsync(fd.get()) != 0) return restore(errno);
    if (::close(fd.release()) != 0) return system_error(errno);
    return {};
}

// Whether the caller may change the file: its permission allows this user to write it, and it has a
// write bit at all (root passes any permission check, but a file nobody may write is not written).
bool may_write_at(int dir_fd, const char* name, const struct stat& info) {
    if ((info.st_mode & 0222) == 0) return false;
    return ::faccessat(dir_fd, name, W_OK, AT_EACCESS) == 0;
}

std::string temporary_name(const std::string& name) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int i = 0; i < 10; ++i) suffix += digits[random() % 36];
    return "." + name + ".vantorel-" + suffix;
}

}  // namespace

Outcome<std::size_t> ReadFile::read_some(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd_.get(), buffer, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return system_error(errno);
    }
}

Outcome<ReadFile> open_for_reading_beneath(const std::filesystem::path& root, const std::filesystem::path& relative) {
    // Opened without blocking and checked before any read: a named pipe would otherwise wait for a
    // writer (at the open, then at every read) for as long as none comes.
    auto fd = open_beneath(root, relative, O_RDONLY | O_NONBLOCK, 0);
    if (!fd) return fd.error();
    struct stat info {};
    if (::fstat(fd->get(), &info) != 0) return system_error(errno);
    if (S_ISDIR(info.st_mode)) return system_error(EISDIR);
    if (!S_ISREG(info.st_mode)) return not_a_regular_file();
    const int flags = ::fcntl(fd->get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd->get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return system_error(errno);
    return ReadFile(std::move(fd.value()));
}

SystemError not_a_regular_file() { return SystemError{0, "Not a regular file"}; }

bool may_write_file(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT;
    return !S_ISREG(info.st_mode) || may_write_at(AT_FDCWD, path.c_str(), info);
}

Outcome<void> write_file_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                 std::string_view content, ReplaceMode mode) {
    const std::string name = relative.filename().string();
    if (name.empty() || name == "." || name == "..") return system_error(EISDIR);
    auto dir = open_beneath(root, relative.parent_path(), O_PATH | O_DIRECTORY, 0);
    if (!dir) return dir.error();
    const int dir_fd = dir->get();

    struct stat existing {};
    const bool exists = ::fstatat(dir_fd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    // A link put in place after the caller resolved the path is not followed.
    if (exists && S_ISLNK(existing.st_mode)) return system_error(ELOOP);
    if (exists && !S_ISREG(existing.st_mode)) return write_through(dir_fd, name, content);
    // Renaming a new file over one the user may not write would replace it all the same.
    if (exists && !may_write_at(dir_fd, name.c_str(), existing)) return system_error(EACCES);
    // A replacement would be a new file under this name only; the other names would keep the old text.
    if (mode == ReplaceMode::InPlace || (exists && existing.st_nlink > 1))
        return rewrite_in_place(dir_fd, name, content);

    std::string temp;
    FileDescriptor fd;
    for (int attempt = 0; attempt < 8 && !fd.is_open(); ++attempt) {
        temp = temporary_name(name);
        fd = FileDescriptor(::openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (!fd.is_open() && errno != EEXIST) break;
    }
    if (!fd.is_open()) {
        const int error = errno;
        // The folder allows no new file, but the file itself may be writable.
        if (exists && (error == EACCES || error == EPERM)) return rewrite_in_place(dir_fd, name, content);
        return system_error(error);
    }
    const auto discard = [&] {
        fd.close();
        ::unlinkat(dir_fd, temp.c_str(), 0);
    };
    const auto fail = [&](int error) -> Outcome<void> {
        discard();
        return system_error(error);
    };
    if (exists) {
        struct stat fresh {};
        if (::fstat(fd.get(), &fresh) != 0) return fail(errno);
        // The new file takes the old one's owner and group, so its owner can still write it. Where this user
        // may not give it them, the file is rewritten in place instead.
        if ((fresh.st_uid != existing.st_uid || fresh.st_gid != existing.st_gid) &&
            ::fchown(fd.get(), existing.st_uid, existing.st_gid) != 0) {
            discard();
            return rewrite_in_place(dir_fd, name, content);
        }
        // After the owner: a change of owner clears the set-user-ID and set-group-ID bits.
        if (::fchmod(fd.get(), existing.st_mode & 07777) != 0) return fail(errno);
    }
    if (auto written = write_all(fd.get(), content); !written) return fail(written.error().code);
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (::close(fd.release()) != 0) return fail(errno);
    if (::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) != 0) return fail(errno);
    return {};
}

bool is_escape_error(const SystemError& error) { return error.code == EXDEV; }

}  // namespace platform::files
