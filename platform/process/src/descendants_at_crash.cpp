// The end of the program's descendants from inside a fatal-signal handler: nothing is allocated, no lock
// is taken, only system calls are made, on fixed buffers that live for the whole program.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "child_state.hpp"
#include "platform/process/descendants.hpp"

namespace platform::process {

namespace {

// More descendants than any real session has; those past it are left to their parent-death signal.
constexpr int kMaxMembers = 4096;
pid_t members[kMaxMembers];
int member_count = 0;
char directory_buffer[8192];
char file_buffer[4096];

bool is_member(pid_t pid) {
    for (int i = 0; i < member_count; ++i)
        if (members[i] == pid) return true;
    return false;
}

// "/proc/<pid>/<leaf>" into `path`.
void proc_path(char* path, std::size_t size, pid_t pid, const char* leaf) {
    char digits[16];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + pid % 10);
        pid /= 10;
    } while (pid > 0 && count < 16);
    std::size_t at = 0;
    auto put = [&](char c) {
        if (at + 1 < size) path[at++] = c;
    };
    for (const char* c = "/proc/"; *c != '\0'; ++c) put(*c);
    while (count > 0) put(digits[--count]);
    put('/');
    for (const char* c = leaf; *c != '\0'; ++c) put(*c);
    path[at] = '\0';
}

// The parent's id from /proc/<pid>/stat; 0 when it cannot be read.
pid_t parent_of(pid_t pid) {
    char path[64];
    proc_path(path, sizeof path, pid, "stat");
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const ssize_t got = ::read(fd, file_buffer, sizeof file_buffer - 1);
    ::close(fd);
    if (got <= 0) return 0;
    // "pid (comm) state ppid ...": the name may hold anything, so the fields are read after the last ')'.
    const char* close = nullptr;
    for (ssize_t i = 0; i < got; ++i)
        if (file_buffer[i] == ')') close = file_buffer + i;
    if (close == nullptr || close + 4 >= file_buffer + got) return 0;
    pid_t parent = 0;
    for (const char* c = close + 4; c < file_buffer + got && *c >= '0' && *c <= '9'; ++c) parent = parent * 10 + (*c - '0');
    return parent;
}

// Whether the process was started to outlive the program (its environment holds the independence mark).
bool independent(pid_t pid) {
    char path[64];
    proc_path(path, sizeof path, pid, "environ");
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The entries are NUL-terminated; the wanted one is matched as the bytes stream by, whatever their size.
    char wanted[128];
    std::size_t wanted_size = 0;
    for (const char* part : {detail::kIndependentVariable, "=", detail::kIndependentValue})
        for (const char* c = part; *c != '\0' && wanted_size < sizeof wanted; ++c) wanted[wanted_size++] = *c;
    std::size_t matched = 0;
    bool at_entry_start = true;
    bool found = false;
    for (;;) {
        const ssize_t got = ::read(fd, file_buffer, sizeof file_buffer);
        if (got <= 0 || found) break;
        for (ssize_t i = 0; i < got && !found; ++i) {
            const char c = file_buffer[i];
            if (c == '\0') {
                found = at_entry_start && matched == wanted_size;
                matched = 0;
                at_entry_start = true;
            } else if (at_entry_start && matched < wanted_size && wanted[matched] == c) {
                ++matched;
            } else {
                at_entry_start = false;
            }
        }
    }
    ::close(fd);
    return found;
}

// One pass over /proc: every process whose parent is the program or a member joins the members, held
// still. True when any joined.
bool stop_new_members(pid_t self) {
    const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return false;
    bool found_new = false;
    for (;;) {
        const long got = ::syscall(SYS_getdents64, proc, directory_buffer, sizeof directory_buffer);
        if (got <= 0) break;
        for (long offset = 0; offset < got;) {
            // struct linux_dirent64: ino (8), off (8), reclen (2), type (1), name.
            unsigned short record_size = 0;
            std::memcpy(&record_size, directory_buffer + offset + 16, sizeof record_size);
            const char* name = directory_buffer + offset + 19;
            offset += record_size;
            if (record_size == 0) break;
            pid_t pid = 0;
            const char* c = name;
            for (; *c >= '0' && *c <= '9'; ++c) pid = pid * 10 + (*c - '0');
            if (*c != '\0' || pid <= 0 || pid == self || is_member(pid) || member_count == kMaxMembers) continue;
            const pid_t parent = parent_of(pid);
            if (parent == 0 || (parent != self && !is_member(parent)) || independent(pid)) continue;
            ::kill(pid, SIGSTOP);
            members[member_count++] = pid;
            found_new = true;
        }
    }
    ::close(proc);
    return found_new;
}

}  // namespace

void kill_every_descendant_now() {
    const pid_t self = static_cast<pid_t>(::syscall(SYS_getpid));
    // Stopped, a member can start nothing more; a pass that finds nobody new has found the whole tree.
    constexpr int kMaxRounds = 16;
    for (int round = 0; round < kMaxRounds && stop_new_members(self); ++round) {
    }
    for (int i = 0; i < member_count; ++i) ::kill(members[i], SIGKILL);
}

}  // namespace platform::process
