#pragma once
// The shared record of one child: its id, its pidfd, and whether it was reaped. Reaping and signalling
// both happen under the record's lock, so a signal can never reach a process that took over the id of
// a reaped child.

#include <sys/types.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/process/child.hpp"
#include "platform/process/pipe.hpp"

namespace platform::process::detail {

// One member of a tree being ended, pinned by its pidfd (closed where the kernel has none).
struct StoppedMember {
    FileDescriptor pidfd;
    pid_t parent = 0;
};

// The variable every started child gets in its environment, with a value of its own (the tree mark):
// its descendants inherit it, so one that left the child's group and lost its parent link can still
// be told as the child's when it comes back to this program.
inline constexpr const char* kTreeMarkVariable = "VANTOREL_PROCESS_TREE";
// The variable a child started as Lifetime::Independent gets (with this value): it and everything it
// starts are left alone when the program ends what it started (end_every_descendant).
inline constexpr const char* kIndependentVariable = "VANTOREL_OUTLIVES_PROGRAM";
inline constexpr const char* kIndependentValue = "1";

struct ChildState {
    ChildState(pid_t id, FileDescriptor process_fd, std::string tree_mark = {})
        : pid(id), pidfd(std::move(process_fd)), mark(std::move(tree_mark)) {}

    const pid_t pid;
    // Kept open until the record goes, so that a waiter polling it never polls a reused descriptor.
    const FileDescriptor pidfd;
    // The value of kTreeMarkVariable the child was started with; empty for an adopted orphan.
    const std::string mark;

    // The kernel's numbers of the pipes the child was started with: whoever still holds one of them
    // after the child has gone is something the child left behind.
    std::vector<ino_t> pipes;

    std::mutex mutex;
    bool reaped = false;
    std::optional<ExitStatus> status;  // none after reaping only when someone else collected the child

    // With `mutex` held: collects the child when it has ended.
    Outcome<std::optional<ExitStatus>> reap_if_ended_locked();
    // With `mutex` held and the child not reaped: sends `signal` to the child.
    void signal_locked(int signal);
    // With `mutex` held: stops every member of the child's tree — the child itself while it is
    // unreaped, its group, its descendants, and the orphans it left that came back to this program,
    // with their descendants — and gives them (the child itself aside) with the pidfds they were
    // stopped through.
    std::map<pid_t, StoppedMember> stop_tree_locked();
    // With `mutex` held: kills the child's tree as stop_tree_locked finds it, and `more` (members
    // found earlier) with their descendants; see Child::kill_tree.
    void end_tree_locked(std::map<pid_t, StoppedMember> more = {});
};

// Hands a still unreaped child to the process-wide reaper thread, which collects it once it ends (its
// owner may still hold it).
void hand_to_reaper(std::shared_ptr<ChildState> state);
// Wakes the reaper thread (starting it when it is not running yet), so that it looks again.
void wake_reaper();

// Whether the process `pid`, pinned by `pidfd` when that is open, has ended (a zombie counts as ended).
bool has_ended(const FileDescriptor& pidfd, pid_t pid);

// A pidfd for `pid`, or a closed descriptor where the kernel has none.
FileDescriptor open_pidfd(pid_t pid);
// Sends `signal` through the pidfd when there is one, else by id.
void send_signal(const FileDescriptor& pidfd, pid_t pid, int signal);

}  // namespace platform::process::detail
