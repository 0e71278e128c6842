#include "platform/files/beneath.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/openat2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/files/links.hpp"

namespace platform::files {

namespace {

using platform::process::FileDescriptor;
using platform::process::system_error;

// Set once the kernel (or a seccomp filter) has said that openat2 is not there.
std::atomic<bool> openat2_missing{false};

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

// The error of a name below `dir_fd` that could not be opened as asked: a link there is ELOOP.
int open_error_at(int dir_fd, const std::string& name, int error) {
    struct stat info {};
    if (error != ELOOP && ::fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        return ELOOP;
    return error;
}

// The refusal for an entry that is there but is no regular file.
SystemError not_a_file_error(const struct stat& info) {
    if (S_ISLNK(info.st_mode)) return system_error(ELOOP);
    if (S_ISDIR(info.st_mode)) return system_error(EISDIR);
    return not_a_regular_file();
}

// The error of a file that could not be opened for writing: a link, a folder or a special file in its
// place (a socket cannot be opened at all) is named as such.
SystemError write_open_error(int dir_fd, const std::string& name, int error) {
    struct stat info {};
    if (error != EACCES && ::fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode))
        return not_a_file_error(info);
    return system_error(error);
}

// The fallback for kernels without openat2 where no link may be followed: one name at a time, each
// opened without following a link.
Outcome<FileDescriptor> open_without_links(int root_fd, const std::filesystem::path& relative, int flags, mode_t mode) {
    std::vector<std::string> names;
    for (const auto& part : relative) {
        if (part.empty() || part == ".") continue;
        if (part == "..") return system_error(EXDEV);
        names.push_back(part.string());
    }
    if (names.empty()) {
        FileDescriptor fd(::openat(root_fd, ".", flags | O_CLOEXEC, mode));
        if (!fd.is_open()) return system_error(errno);
        return fd;
    }
    FileDescriptor folder;
    int at = root_fd;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        FileDescriptor next(::openat(at, names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.is_open()) return system_error(open_error_at(at, names[i], errno));
        folder = std::move(next);
        at = folder.get();
    }
    FileDescriptor fd(::openat(at, names.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.is_open()) return system_error(open_error_at(at, names.back(), errno));
    // O_PATH with O_NOFOLLOW opens a link itself rather than refusing it.
    struct stat info {};
    if ((flags & O_PATH) && ::fstat(fd.get(), &info) == 0 && S_ISLNK(info.st_mode)) return system_error(ELOOP);
    return fd;
}

Outcome<FileDescriptor> open_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                     int flags, mode_t mode, Links links) {
    FileDescriptor root_fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root_fd.is_open()) return system_error(errno);
    if (!openat2_missing.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
        how.mode = (flags & O_CREAT) ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        if (links == Links::NotFollowed) how.resolve |= RESOLVE_NO_SYMLINKS;
        const std::string path = relative.empty() ? std::string(".") : relative.string();
        const long fd = ::syscall(SYS_openat2, root_fd.get(), path.c_str(), &how, sizeof how);
        if (fd >= 0) return FileDescriptor(static_cast<int>(fd));
        if (errno != ENOSYS && errno != EPERM) return system_error(errno);
        // EPERM may be a seccomp filter that does not know the call; an honest EPERM comes back below.
        if (errno == ENOSYS) openat2_missing.store(true, std::memory_order_relaxed);
    }
    if (links == Links::NotFollowed) return open_without_links(root_fd.get(), relative, flags, mode);
    return open_then_check(root, relative, flags, mode);
}

// The folder that holds `relative`, and the file's own name in it.
struct Entry {
    FileDescriptor folder;
    std::string name;
};

Outcome<Entry> open_parent_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                   Links links) {
    std::string name = relative.filename().string();
    if (name.empty() || name == "." || name == "..") return system_error(EISDIR);
    auto folder = open_beneath(root, relative.parent_path(), O_PATH | O_DIRECTORY, 0, links);
    if (!folder) return folder.error();
    return Entry{std::move(folder.value()), std::move(name)};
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

// Rewrites the file's own bytes, so every name of the file and its owner, group and mode stay as they
// were. The old bytes are kept in memory: when a step fails (a full disk, a size limit), they are written
// back and the length restored, so the file is never left cut. Their blocks were already the file's, so
// putting them back needs no new space.
Outcome<void> rewrite_in_place(int dir_fd, const std::string& name, std::string_view content) {
    bool created = false;
    // Without waiting: something put in the file's place meanwhile (a named pipe) is refused below.
    FileDescriptor fd(::openat(dir_fd, name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd.is_open() && errno == ENOENT) {
        fd = FileDescriptor(::openat(dir_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        created = fd.is_open();
    }
    if (!fd.is_open()) return write_open_error(dir_fd, name, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return system_error(errno);
    if (!S_ISREG(info.st_mode)) return not_a_file_error(info);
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

// Why the caller may not change the file, as an errno; 0 when it may. A file with no write bit at all is
// refused as EACCES (root passes any permission check, but a file nobody may write is not written); the
// system's own answer is kept otherwise, so a read-only file system (EROFS) and an immutable file (EPERM)
// are named as what they are.
int write_refusal_at(int dir_fd, const char* name, const struct stat& info) {
    if ((info.st_mode & 0222) == 0) return EACCES;
    if (::faccessat(dir_fd, name, W_OK, AT_EACCESS) != 0) return errno;
    return 0;
}

bool may_write_at(int dir_fd, const char* name, const struct stat& info) {
    return write_refusal_at(dir_fd, name, info) == 0;
}

// The inode flags `chattr` sets that a replacement file can take over: no dump, no access time,
// synchronous writes, compression, no copy-on-write, secure and undeletable removal. Immutable and
// append-only files refuse the write before this point.
constexpr int kCarriedInodeFlags =
    FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL | FS_COMPR_FL | FS_NOCOW_FL | FS_SECRM_FL | FS_UNRM_FL;

// Gives the new file `fresh` the old file's carried inode flags. False when they differ and cannot be set
// (the caller then rewrites the old file in place, which keeps them).
bool copy_inode_flags(int dir_fd, const std::string& name, int fresh) {
    FileDescriptor old(::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    int old_flags = 0;
    // A file system without inode flags (or a file this user cannot open to read them) has none to carry.
    if (!old.is_open() || ::ioctl(old.get(), FS_IOC_GETFLAGS, &old_flags) != 0) return true;
    int new_flags = 0;
    if (::ioctl(fresh, FS_IOC_GETFLAGS, &new_flags) != 0) return (old_flags & kCarriedInodeFlags) == 0;
    if ((old_flags & kCarriedInodeFlags) == (new_flags & kCarriedInodeFlags)) return true;
    int wanted = (new_flags & ~kCarriedInodeFlags) | (old_flags & kCarriedInodeFlags);
    return ::ioctl(fresh, FS_IOC_SETFLAGS, &wanted) == 0;
}

// The names of a file's extended attributes; an empty list where the file system keeps none. `list` is
// listxattr or flistxattr bound to the file.
template <typename List>
std::optional<std::vector<std::string>> attribute_names(List list) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP) return std::vector<std::string>{};
            return std::nullopt;
        }
        std::string buffer(static_cast<std::size_t>(size), '\0');
        const ssize_t got = list(buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == ERANGE) continue;  // an attribute came meanwhile
            return std::nullopt;
        }
        std::vector<std::string> names;
        for (std::size_t start = 0; start < static_cast<std::size_t>(got);) {
            const std::size_t end = buffer.find('\0', start);
            if (end == std::string::npos || end >= static_cast<std::size_t>(got)) break;
            if (end > start) names.push_back(buffer.substr(start, end - start));
            start = end + 1;
        }
        return names;
    }
    return std::nullopt;
}

// Gives the file open as `to` exactly the extended attributes of the one `from_path` opens (through
// /proc, which reaches a file opened with O_PATH): those it lacks are set, those it has of its own (a
// folder's default access list hands one to every new file) removed. The POSIX access list is one of
// them. False when any cannot be read or given.
bool copy_attributes(int from_path_fd, int to) {
    const std::string from = "/proc/self/fd/" + std::to_string(from_path_fd);
    const auto wanted = attribute_names([&](char* list, std::size_t size) { return ::listxattr(from.c_str(), list, size); });
    const auto present = attribute_names([&](char* list, std::size_t size) { return ::flistxattr(to, list, size); });
    if (!wanted || !present) return false;
    for (const std::string& name : *present) {
        if (std::find(wanted->begin(), wanted->end(), name) == wanted->end() && ::fremovexattr(to, name.c_str()) != 0)
            return false;
    }
    for (const std::string& name : *wanted) {
        std::string value;
        ssize_t got = -1;
        for (int attempt = 0; attempt < 4; ++attempt) {
            const ssize_t size = ::getxattr(from.c_str(), name.c_str(), nullptr, 0);
            if (size < 0) return false;
            value.resize(static_cast<std::size_t>(size));
            got = ::getxattr(from.c_str(), name.c_str(), value.data(), value.size());
            if (got >= 0 || errno != ERANGE) break;
        }
        if (got < 0) return false;
        value.resize(static_cast<std::size_t>(got));
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
    }
    return true;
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

Outcome<ReadFile> open_for_reading_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                           Links links) {
    // Opened without blocking and checked before any read: a named pipe would otherwise wait for a
    // writer (at the open, then at every read) for as long as none comes.
    auto fd = open_beneath(root, relative, O_RDONLY | O_NONBLOCK, 0, links);
    // A socket (or a device without its driver) cannot be opened at all.
    if (!fd) return fd.error().code == ENXIO ? not_a_regular_file() : fd.error();
    struct stat info {};
    if (::fstat(fd->get(), &info) != 0) return system_error(errno);
    if (S_ISDIR(info.st_mode)) return system_error(EISDIR);
    if (!S_ISREG(info.st_mode)) return not_a_regular_file();
    const int flags = ::fcntl(fd->get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd->get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return system_error(errno);
    return ReadFile(std::move(fd.value()));
}

SystemError not_a_regular_file() { return SystemError{0, "Not a regular file"}; }

bool is_not_a_regular_file(const SystemError& error) {
    return error.code == 0 && error.message == not_a_regular_file().message;
}

bool may_write_file(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT;
    return S_ISREG(info.st_mode) && may_write_at(AT_FDCWD, path.c_str(), info);
}

Outcome<void> write_file_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                 std::string_view content, ReplaceMode mode, Links links) {
    auto entry = open_parent_beneath(root, relative, links);
    if (!entry) return entry.error();
    const int dir_fd = entry->folder.get();
    const std::string& name = entry->name;

    // The entry itself, judged once: a link put in place after the caller resolved the path is not
    // followed, and anything but a regular file (a named pipe, which would hold the writer until a reader
    // comes, a socket, a device) is refused without being opened for writing.
    FileDescriptor original(::openat(dir_fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!original.is_open() && errno != ENOENT) return system_error(errno);
    const bool exists = original.is_open();
    struct stat existing {};
    if (exists) {
        if (::fstat(original.get(), &existing) != 0) return system_error(errno);
        if (!S_ISREG(existing.st_mode)) return not_a_file_error(existing);
        // Renaming a new file over one the user may not write would replace it all the same.
        if (const int refusal = write_refusal_at(dir_fd, name.c_str(), existing)) return system_error(refusal);
    }
    // A replacement would be a new file under this name only; the other names would keep the old text.
    if (mode == ReplaceMode::InPlace || (exists && existing.st_nlink > 1))
        return rewrite_in_place(dir_fd, name, content);

    std::string temp;
    FileDescriptor fd;
    // While the bytes go in, only this user may read them: the old file may be private.
    const mode_t temporary_mode = exists ? 0600 : 0666;
    for (int attempt = 0; attempt < 8 && !fd.is_open(); ++attempt) {
        temp = temporary_name(name);
        fd = FileDescriptor(
            ::openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, temporary_mode));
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
    if (auto written = write_all(fd.get(), content); !written) return fail(written.error().code);
    if (exists) {
        // After the bytes, since a write by an ordinary user clears the set-user-ID bit and the file's
        // capabilities. The new file takes the old one's owner and group, so its owner can still write it,
        // then its extended attributes, then its exact mode (a change of owner clears the set-ID bits, and
        // an access list's mask is the group bits). Where any of them cannot be given, the file is rewritten
        // in place instead, which keeps them all.
        struct stat fresh {};
        if (::fstat(fd.get(), &fresh) != 0) return fail(errno);
        if ((fresh.st_uid != existing.st_uid || fresh.st_gid != existing.st_gid) &&
            ::fchown(fd.get(), existing.st_uid, existing.st_gid) != 0) {
            discard();
            return rewrite_in_place(dir_fd, name, content);
        }
        if (!copy_attributes(original.get(), fd.get()) || !copy_inode_flags(dir_fd, name, fd.get())) {
            discard();
            return rewrite_in_place(dir_fd, name, content);
        }
        if (::fchmod(fd.get(), existing.st_mode & 07777) != 0) return fail(errno);
    }
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (::close(fd.release()) != 0) return fail(errno);
    if (::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) != 0) return fail(errno);
    return {};
}

Outcome<void> create_file_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                  std::string_view content, Links links) {
    auto entry = open_parent_beneath(root, relative, links);
    if (!entry) return entry.error();
    const int dir_fd = entry->folder.get();
    const std::string& name = entry->name;
    // O_EXCL never follows a link, dangling or not, and fails for anything at the name.
    FileDescriptor fd(::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.is_open()) {
        const int error = errno;
        struct stat info {};
        if (error == EEXIST && ::fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode))
            return not_a_file_error(info);
        return system_error(error);
    }
    const auto fail = [&](int error) -> Outcome<void> {
        fd.close();
        ::unlinkat(dir_fd, name.c_str(), 0);
        return system_error(error);
    };
    if (auto written = write_all(fd.get(), content); !written) return fail(written.error().code);
    if (::close(fd.release()) != 0) return fail(errno);
    return {};
}

Outcome<void> append_to_file_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                     const Addition& addition, Links links) {
    auto entry = open_parent_beneath(root, relative, links);
    if (!entry) return entry.error();
    const int dir_fd = entry->folder.get();
    const std::string& name = entry->name;
    bool created = false;
    // Without waiting: a named pipe at the name is refused once open.
    FileDescriptor fd(::openat(dir_fd, name.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.is_open() && errno == ENOENT) {
        fd = FileDescriptor(
            ::openat(dir_fd, name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        created = fd.is_open();
    }
    if (!fd.is_open()) return write_open_error(dir_fd, name, errno);
    const auto remove_created = [&] {
        if (created) ::unlinkat(dir_fd, name.c_str(), 0);
    };
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return system_error(errno);
    if (!S_ISREG(info.st_mode)) return not_a_file_error(info);
    if (const int refusal = write_refusal_at(dir_fd, name.c_str(), info)) return system_error(refusal);
    auto current = read_all_at(fd.get());
    if (!current) {
        remove_created();
        return current.error();
    }
    auto added = addition(*current);
    if (!added || added->empty()) {
        remove_created();
        if (!added) return added.error();
        return {};
    }
    if (auto written = write_all(fd.get(), *added); !written) {
        if (created) {
            remove_created();
        } else {
            (void)::ftruncate(fd.get(), static_cast<off_t>(current->size()));
        }
        return written;
    }
    if (::close(fd.release()) != 0) return system_error(errno);
    return {};
}

Outcome<void> create_folder_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                    Links links) {
    auto entry = open_parent_beneath(root, relative, links);
    if (!entry) return entry.error();
    const int dir_fd = entry->folder.get();
    const std::string& name = entry->name;
    if (::mkdirat(dir_fd, name.c_str(), 0777) == 0) return {};
    const int error = errno;
    struct stat info {};
    if (error != EEXIST || ::fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return system_error(error);
    if (S_ISDIR(info.st_mode)) return {};
    return system_error(S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR);
}

bool is_escape_error(const SystemError& error) { return error.code == EXDEV; }

bool is_link_error(const SystemError& error) { return error.code == ELOOP; }

}  // namespace platform::files
