#include "vantorel_core/store/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/utf8.hpp"
#include "platform/files/beneath.hpp"
#include "platform/process/pipe.hpp"

namespace vantorel_core {

namespace {

WholeFile failed(ReadFailure failure, int os_error) { return WholeFile{{}, WholeFileError{failure, os_error}}; }

WholeFile too_large(std::size_t limit) { return WholeFile{{}, WholeFileError{ReadFailure::TooLarge, 0, limit}}; }

// Reads a regular file to its end through `read_some` (bytes read, or -1 with errno set), refusing it once
// it holds more than `limit` bytes: at most limit + 1 bytes are ever held. `size_hint` is the file's size
// when known: one read of that size and one that meets the end. It is a hint only, as the file may grow or
// shrink meanwhile (and is 0 for the kernel's own files).
template <typename ReadSome>
WholeFile read_bounded(ReadSome read_some, std::size_t size_hint, std::size_t limit, bool require_utf8) {
    if (size_hint > limit) return too_large(limit);
    std::string contents(size_hint + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == contents.size()) {
            if (size > limit) return too_large(limit);
            contents.resize(std::min(std::max<std::size_t>(2 * size, 1 << 16), limit + 1));
        }
        const ssize_t got = read_some(contents.data() + size, contents.size() - size);
        if (got < 0) {
            if (errno == EINTR) continue;
            return failed(ReadFailure::ReadFailed, errno);
        }
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    if (size > limit) return too_large(limit);
    contents.resize(size);
    if (require_utf8 && !is_valid_utf8(contents)) return failed(ReadFailure::NotUtf8, 0);
    return WholeFile{std::move(contents), std::nullopt};
}

// Reads into `buffer` until it is full or the file ends; the bytes read, or -1 with errno set when a read
// failed before any arrived (a later failure ends the bytes there).
ssize_t read_until_full(int fd, char* buffer, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(fd, buffer + filled, size - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (filled == 0) return -1;
            break;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(filled);
}

}  // namespace

// Plain descriptors rather than stdio: opening and closing a stdio stream takes a lock shared by the
// whole process, which threads reading many files at once would queue on.
OpenedFile open_regular_file(const std::filesystem::path& path) {
    OpenedFile opened;
    const auto refuse = [&opened](ReadFailure failure, int os_error) {
        opened.file.close();
        opened.error = WholeFileError{failure, os_error};
        return std::move(opened);
    };
    // O_CLOEXEC: the descriptor is not inherited by a child started meanwhile. O_NONBLOCK: opening a
    // FIFO does not wait for a writer (it is refused once open); a regular file reads as it would.
    opened.file = platform::process::FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!opened.file.is_open()) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return refuse(ReadFailure::Missing, ENOENT);
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return refuse(ReadFailure::Directory, EISDIR);
        return refuse(ReadFailure::OpenFailed, error);
    }
    struct stat status {};
    if (::fstat(opened.file.get(), &status) != 0) return refuse(ReadFailure::OpenFailed, errno);
    if (S_ISDIR(status.st_mode)) return refuse(ReadFailure::Directory, EISDIR);
    // A FIFO would wait for a writer and a device such as /dev/zero never ends: neither is a file.
    if (!S_ISREG(status.st_mode)) return refuse(ReadFailure::NotRegular, 0);
    opened.size = static_cast<std::size_t>(status.st_size);
    return opened;
}

namespace {

WholeFile read_whole(const std::filesystem::path& path, std::size_t limit, bool require_utf8) {
    OpenedFile opened = open_regular_file(path);
    if (!opened.ok()) return WholeFile{{}, std::move(opened.error)};
    const int fd = opened.file.get();
    return read_bounded([fd](char* buffer, std::size_t size) { return ::read(fd, buffer, size); }, opened.size,
                        limit, require_utf8);
}

}  // namespace

std::string WholeFileError::message() const {
    switch (failure) {
        case ReadFailure::NotUtf8: return "stream did not contain valid UTF-8";
        case ReadFailure::NotRegular: return "Not a regular file";
        case ReadFailure::TooLarge: return "file larger than " + std::to_string(limit) + " bytes";
        case ReadFailure::OutsideRoot: return "path leads outside the project";
        default: return std::strerror(os_error);
    }
}

WholeFile read_file_start(const std::filesystem::path& path, std::size_t limit) {
    OpenedFile opened = open_regular_file(path);
    if (!opened.ok()) return WholeFile{{}, std::move(opened.error)};
    std::string contents(limit, '\0');
    const ssize_t got = read_until_full(opened.file.get(), contents.data(), contents.size());
    if (got < 0) return failed(ReadFailure::ReadFailed, errno);
    contents.resize(static_cast<std::size_t>(got));
    return WholeFile{std::move(contents), std::nullopt};
}

WholeFile read_file_bytes(const std::filesystem::path& path, std::size_t limit) {
    return read_whole(path, limit, false);
}

WholeFile read_file_text(const std::filesystem::path& path, std::size_t limit) {
    return read_whole(path, limit, true);
}

WholeFile read_project_file_text(const std::filesystem::path& root, const std::filesystem::path& relative,
                                 std::size_t limit) {
    std::error_code error;
    const std::filesystem::path canonical_root = std::filesystem::canonical(root, error);
    if (error) return failed(ReadFailure::Missing, ENOENT);
    // Only a regular file is opened, without waiting on it.
    auto opened = platform::files::open_for_reading_beneath(canonical_root, relative);
    if (!opened) {
        const platform::files::SystemError& refused = opened.error();
        if (refused.code == ENOENT || refused.code == ENOTDIR) return failed(ReadFailure::Missing, ENOENT);
        if (refused.code == EISDIR) return failed(ReadFailure::Directory, EISDIR);
        if (refused.code == 0) return failed(ReadFailure::NotRegular, 0);
        // A link out of the root, or one the kernel refuses to follow beneath it.
        if (platform::files::is_escape_error(refused) || refused.code == ELOOP)
            return failed(ReadFailure::OutsideRoot, 0);
        return failed(ReadFailure::OpenFailed, refused.code);
    }
    platform::files::ReadFile& file = opened.value();
    const auto read_some = [&file](char* buffer, std::size_t size) -> ssize_t {
        auto got = file.read_some(buffer, size);
        if (got) return static_cast<ssize_t>(got.value());
        errno = got.error().code;
        return -1;
    };
    return read_bounded(read_some, 0, limit, true);
}

}  // namespace vantorel_core
