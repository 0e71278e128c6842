#include "platform/files/no_replace.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::files {

using platform::process::Outcome;
using platform::process::system_error;

Outcome<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    const int error = errno;
    // File systems without the flag answer EINVAL; there the last look and the rename are two steps.
    if (error != EINVAL && error != ENOSYS) return system_error(error);
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) return system_error(EEXIST);
    return rename_entry(from, to);
}

Outcome<void> rename_entry(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return system_error(errno);
    return {};
}

}  // namespace platform::files
