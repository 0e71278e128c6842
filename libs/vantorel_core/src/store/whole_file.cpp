#include "vantorel_core/store/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/utf8.hpp"
#include "platform/process/pipe.hpp"

namespace vantorel_core {

namespace {

WholeFile failed(ReadFailure failure, int os_error) { return WholeFile{{}, WholeFileError{failure, os_error}}; }

// Plain descriptors rather than stdio: opening and closing a stdio stream takes a lock shared by the
// whole process, which threads reading many files at once would queue on.
WholeFile read_whole(const std::filesystem::path& path, bool require_utf8) {
    // O_CLOEXEC: the descriptor is not inherited by a child started meanwhile.
    const platform::process::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.is_open()) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return failed(ReadFailure::Missing, ENOENT);
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return failed(ReadFailure::Directory, EISDIR);
        return failed(ReadFailure::OpenFailed, error);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return failed(ReadFailure::OpenFailed, errno);
    if (S_ISDIR(status.st_mode)) return failed(ReadFailure::Directory, EISDIR);
    // A regular file's size is known: one read of that size and one that meets the end. The size is
    // a hint only, as the file may grow or shrink meanwhile.
    std::string contents(S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) + 1 : 1 << 16, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == contents.size()) contents.resize(std::max<std::size_t>(2 * size, 1 << 16));
        const ssize_t got = ::read(file.get(), contents.data() + size, contents.size() - size);
        if (got < 0) {
            if (errno == EINTR) continue;
            return failed(ReadFailure::ReadFailed, errno);
        }
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    contents.resize(size);
    if (require_utf8 && !is_valid_utf8(contents)) return failed(ReadFailure::NotUtf8, 0);
    return WholeFile{std::move(contents), std::nullopt};
}

}  // namespace

std::string WholeFileError::message() const {
    if (failure == ReadFailure::NotUtf8) return "stream did not contain valid UTF-8";
    return std::strerror(os_error);
}

WholeFile read_file_bytes(const std::filesystem::path& path) { return read_whole(path, false); }

WholeFile read_file_text(const std::filesystem::path& path) { return read_whole(path, true); }

}  // namespace vantorel_core
