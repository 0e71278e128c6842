#include "platform/files/private_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace platform::files {

using platform::process::Outcome;
using platform::process::system_error;

Outcome<void> create_private_directories(const std::filesystem::path& folder) {
    if (folder.empty()) return {};
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path()) {
        struct stat info {};
        if (::stat(at.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) return system_error(ENOTDIR);
            break;
        }
        if (errno != ENOENT) return system_error(errno);
        missing.push_back(at);
        if (at == at.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return system_error(errno);
    }
    return {};
}

Outcome<void> write_private_file(const std::filesystem::path& path, std::string_view content) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return system_error(errno);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return system_error(errno);
    auto fail = [&](int code) {
        ::close(fd);
        ::unlink(path.c_str());
        return Outcome<void>(system_error(code));
    };
    if (::fchmod(fd, 0600) != 0) return fail(errno);
    std::size_t written = 0;
    while (written < content.size()) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        ::unlink(path.c_str());
        return system_error(errno);
    }
    return {};
}

Outcome<void> replace_private_file(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::path temporary = path;
    temporary += "." + std::to_string(::getpid()) + ".tmp";
    if (auto written = write_private_file(temporary, content); !written) return written;
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return system_error(code);
    }
    return {};
}

}  // namespace platform::files
