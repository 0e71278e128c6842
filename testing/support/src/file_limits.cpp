/*
 * Sets up operating system conditions that are awkward to reach in a test: a small file size
 * limit, a process without privileges, access lists, extended attributes and socket files. The
 * size limit is process-wide state, saved on construction and put back on destruction. The helpers
 * that hand back text use an empty string for success and a readable reason otherwise, so a caller
 * can report why a condition was not available.
 */
#include "testing/file_limits.hpp"

#include <grp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "testing/child.hpp"

namespace testing_support {

// The signal's disposition is set before the limit drops, so no write can meet the new limit under
// the old handling. Both earlier values are kept for the destructor.
FileSizeLimit::FileSizeLimit(rlim_t bytes, SizeSignal signal) {
    old_handler_ = std::signal(SIGXFSZ, signal == SizeSignal::Ignored ? SIG_IGN : SIG_DFL);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    // Only the soft limit changes. The hard limit stays, which lets an unprivileged process raise
    // the soft one again later.
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
}

// Undoes the constructor in reverse: the limit goes back first, while the chosen signal handling
// is still in force. Nested objects must therefore be destroyed in reverse order of creation.
FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
}

bool run_as_nobody(const std::function<bool()>& step) {
    // The outcome comes back through a pipe, not the exit status: a program that adopts the children it did
    // not start itself (a child subreaper collecting orphans) may collect this one's status first.
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return false;
    const pid_t child = ::fork();
    // The step runs in a forked copy, so what it changes in memory is lost to the caller; only
    // files and the one outcome byte get out.
    if (child == 0) {
        ::close(pipe_ends[0]);
        char outcome = 'n';
        // Groups go first and the user last, because after setuid the process no longer has the
        // right to change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyId) != 0 || ::setuid(kNobodyId) != 0) {
            std::fprintf(stderr, "run_as_nobody: cannot become nobody: %s\n", std::strerror(errno));
        } else {
            try {
                outcome = step() ? 'y' : 'n';
            } catch (const std::exception& error) {
                std::fprintf(stderr, "run_as_nobody: the step threw: %s\n", error.what());
            }
        }
        // One byte carries the answer. The _exit that follows skips exit handlers and the flushing
        // of stdio buffers copied from the parent, which would otherwise run twice.
        [[maybe_unused]] const ssize_t written = ::write(pipe_ends[1], &outcome, 1);
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    if (child < 0) {
        ::close(pipe_ends[0]);
        return false;
    }
    char outcome = 0;
    ssize_t got = 0;
    // The parent closed its own write end above, so a child that dies without writing shows up as
    // end of file, with got at 0, instead of blocking the read.
    do {
        got = ::read(pipe_ends[0], &outcome, 1);
    } while (got < 0 && errno == EINTR);
    ::close(pipe_ends[0]);
    // Collected here unless the program's own reaper took it already; either way it is gone.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (got != 1) std::fprintf(stderr, "run_as_nobody: the child ended without an outcome\n");
    return got == 1 && outcome == 'y';
}

std::map<std::string, std::string> extended_attributes(const std::filesystem::path& path) {
    std::map<std::string, std::string> attributes;
    // A first call with no buffer asks for the size. No attributes (0) and failure (-1) both give
    // an empty map.
    const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size <= 0) return attributes;
    std::string names(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
    if (got <= 0) return attributes;
    names.resize(static_cast<std::size_t>(got));
    for (std::size_t start = 0; start < names.size();) {
        // The names come back to back, each ended by a null byte. For "user.a\0user.b\0" the first
        // name spans 0 to 6, the next starts at 7 and ends at 13, and start becomes 14, the size,
        // which ends the loop.
        const std::size_t end = std::min(names.find('\0', start), names.size());
        const std::string name = names.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        std::string value(static_cast<std::size_t>(std::max<ssize_t>(::getxattr(path.c_str(), name.c_str(), nullptr, 0), 0)),
                          '\0');
        const ssize_t length = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        // An attribute whose value cannot be read still appears in the map, with an empty value.
        value.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
        attributes[name] = value;
    }
    return attributes;
}

std::string give_access_list(const std::filesystem::path& path, const std::string& entries) {
    const char* const places[] = {"/usr/bin/setfacl", "/bin/setfacl"};
    std::string program;
    // There is no break, so the last executable place wins when both exist.
    for (const char* place : places)
        if (::access(place, X_OK) == 0) program = place;
    if (program.empty()) return "no setfacl program (Debian's acl package)";
    const ChildResult result = run_child({program, "-m", entries, path.string()});
    if (result.exit_status != 0) return "setfacl failed: " + result.err;
    return {};
}

bool make_socket(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating null as well, so a length equal to the array's size
    // is refused. This check is what keeps the strcpy below within bounds.
    if (path.native().size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // bind creates the file, and it stays on disk after the descriptor is closed. It fails if the
    // path already exists.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

std::string give_attribute(const std::filesystem::path& path, const std::string& name, const std::string& value) {
    // Flags of 0 create the attribute or replace an existing one.
    if (::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0)
        return "the temporary folder's file system keeps no " + name + " attribute: " + std::strerror(errno);
    return {};
}

}  // namespace testing_support
