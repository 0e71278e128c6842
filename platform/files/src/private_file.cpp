/*
 * Creates folders and files with owner-only modes through direct system calls and reports failures
 * as errno values. Folder creation first finds the missing levels, then makes them from the top
 * down; the fresh variant relies on it for the parents and makes the last folder itself.
 * replace_private_file builds on write_private_file and renames the temporary file over the target
 * only after it was written, flushed and closed.
 */
#include "platform/files/private_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

namespace platform::files {

using platform::process::Outcome;
using platform::process::system_error;

Outcome<void> create_private_directories(const std::filesystem::path& folder) {
    if (folder.empty()) return {};
    std::vector<std::filesystem::path> missing;
    // Climbs to the nearest folder that exists, collecting the missing ones deepest first: for
    // /a/b/c with only /a there, that is /a/b/c, then /a/b.
    for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path()) {
        struct stat info {};
        if (::stat(at.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) return system_error(ENOTDIR);
            break;
        }
        if (errno != ENOENT) return system_error(errno);
        missing.push_back(at);
        // The root is its own parent, so the climb would not end there by itself.
        if (at == at.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return system_error(errno);
    }
    return {};
}

Outcome<void> create_fresh_private_directory(const std::filesystem::path& folder) {
    if (folder.empty()) return system_error(ENOENT);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } else if (errno != ENOENT) {
        return system_error(errno);
    }
    if (auto parents = create_private_directories(folder.parent_path()); !parents) return parents;
    // mkdir never follows a link and fails on any entry still there, so success means a folder of our own.
    if (::mkdir(folder.c_str(), 0700) != 0) return system_error(errno);
    // The umask may have taken the owner's bits away; nobody but us can have changed the new folder.
    if (::chmod(folder.c_str(), 0700) != 0) return system_error(errno);
    return {};
}

Outcome<void> write_private_file(const std::filesystem::path& path, std::string_view content, PrivateFileMode mode) {
    const mode_t bits = mode == PrivateFileMode::ReadWriteExecute ? 0700 : 0600;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return system_error(errno);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, bits);
    if (fd < 0) return system_error(errno);
    auto fail = [&](int code) {
        ::close(fd);
        ::unlink(path.c_str());
        return Outcome<void>(system_error(code));
    };
    // The umask can strip bits from the mode given to open; this sets exactly 0600 or 0700 before
    // any byte is written.
    if (::fchmod(fd, bits) != 0) return fail(errno);
    std::size_t written = 0;
    // One write may take only part of the bytes, so each round continues after those already
    // written.
    while (written < content.size()) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail(errno);
    // Linux releases the descriptor even when close reports an error, so `fail`, which would close
    // it again, is not used here.
    if (::close(fd) != 0) {
        ::unlink(path.c_str());
        return system_error(errno);
    }
    return {};
}

Outcome<void> replace_private_file(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::path temporary = path;
    // For `token` in process 42 this gives `token.42.tmp` beside the target.
    temporary += "." + std::to_string(::getpid()) + ".tmp";
    if (auto written = write_private_file(temporary, content); !written) return written;
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        // Saved first, since unlink may change errno.
        const int code = errno;
        ::unlink(temporary.c_str());
        return system_error(code);
    }
    return {};
}

}  // namespace platform::files
