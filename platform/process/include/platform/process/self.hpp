#pragma once
// Facts about the running program itself.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/process/outcome.hpp"

namespace platform::process {

// The full path of the running executable; none when the system cannot tell it.
std::optional<std::filesystem::path> current_executable();
// The same, with the system's reason when it cannot be read.
Outcome<std::filesystem::path> read_current_executable();

// The id of the running process.
int current_process_id();

// Whether a process with this id is running on the machine (of any user); a process that has ended but
// is not yet reaped by its parent (a zombie) is not running. Ids of zero or below name no process.
bool process_running(int pid);

// Makes a write that cannot be carried out fail with an error instead of ending the process: a pipe or
// socket whose reader is gone (SIGPIPE, the write fails with EPIPE) and a file past the size limit the
// process was started with (SIGXFSZ, the write fails with EFBIG). Called first thing in every run mode;
// a child starts with every signal at its default again.
void ignore_write_failure_signals();

// Makes the program the receiver of its orphaned descendants (Linux: PR_SET_CHILD_SUBREAPER): a helper
// whose parent ends comes back to this program instead of init, so it can still be found and ended
// with the child it belongs to (Child::kill_tree). From then on the program also collects every such
// orphan when it ends (see collect_orphans), so none stays a zombie. Every child the program starts
// itself must then be started through Command: a child started any other way counts as an orphan, and
// its exit status is collected before its starter could wait for it. False where the system has no
// such thing.
bool become_child_subreaper();

// Adopts, now, every orphan that came back to the program (a child it did not start through Command and
// that nobody collects yet): each is reaped as soon as it ends. The reaper does this on its own after
// every collection and about once a second; a caller that has just ended a tree calls it so that no
// zombie waits for that. Does nothing before become_child_subreaper succeeded.
void collect_orphans();

// What the running program uses of the machine at this moment.
struct SelfUsage {
    std::uint64_t resident_bytes = 0;  // memory held in RAM
    std::chrono::nanoseconds cpu_time{0};  // processor time of all threads, user and system, since the start
};

// Read from the system's view of this process; none when it cannot be read.
std::optional<SelfUsage> self_usage();

// The machine's host name; empty when the system cannot tell it.
std::string host_name();

// Names the calling thread for debuggers and process lists (cut to what the system keeps, 15 bytes).
void name_current_thread(const char* name);

}  // namespace platform::process
