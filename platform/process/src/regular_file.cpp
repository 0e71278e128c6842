/*
 * Opens a path only if it leads to a regular file, checking the opened descriptor itself so the
 * answer concerns the very file that is returned.
 */
#include "platform/process/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::process {

int open_regular_file(const char* path, int flags, mode_t mode) {
    // Non-blocking mode keeps a FIFO without a writer from stalling a read-only open.
    const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ((flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)) {
        const int error = S_ISREG(info.st_mode) ? errno : ENXIO;
        ::close(fd);
        // close() may change errno, so it is set afterwards.
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace platform::process
