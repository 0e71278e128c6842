#pragma once
// The system's process table as /proc shows it, and the members of one process tree.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::process::detail {

struct ProcessInfo {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    char state = '?';  // the thread-group leader's state: 'Z' for a zombie
    // Whether every thread of the process has ended. A leader whose own thread ended shows 'Z' while the
    // process's other threads still run: such a process is alive, and so is everything it starts.
    bool ended = false;
};

// The whole text of a /proc file, read with plain read(2) calls; none when it cannot be opened or a read
// fails. A process that ends while its file is read fails the read with ESRCH; a C++ file stream reports
// such a failure by throwing from inside its buffer, which no stream state catches, so it is not used here.
std::optional<std::string> read_proc_file(const std::string& path);

std::vector<ProcessInfo> list_processes();
std::optional<ProcessInfo> read_process(pid_t pid);

// The ids of this program's own children, zombies included, from the children lists of its threads
// (or from the whole table where the system keeps no such lists).
std::vector<pid_t> children_of_self();

// Whether the environment the process was started with holds the variable `name` with exactly
// `value`; false when it cannot be read (another user's process, or one that has ended).
bool environment_holds(pid_t pid, std::string_view name, std::string_view value);

// The root, the members of the root's process group, and every descendant of either, in discovery
// order (a parent before its children).
std::vector<pid_t> tree_members(pid_t root, const std::vector<ProcessInfo>& table);

}  // namespace platform::process::detail
