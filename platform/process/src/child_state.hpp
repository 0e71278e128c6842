#pragma once
// The shared record of one child: its id, its pidfd, and whether it was reaped. Reaping and signalling
// both happen under the record's lock, so a signal can never reach a process that took over the id of
// a reaped child.

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/process/child.hpp"
#include "platform/process/pipe.hpp"

namespace platform::process::detail {

struct ChildState {
    ChildState(pid_t id, FileDescriptor process_fd) : pid(id), pidfd(std::move(process_fd)) {}

    const pid_t pid;
    // Kept open until the record goes, so that a waiter polling it never polls a reused descriptor.
    const FileDescriptor pidfd;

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
    // With `mutex` held: stops and kills the child's tree (while it is unreaped) and the orphans it left
    // that came back to this program, with their trees; see Child::kill_tree.
    void end_tree_locked();
};

// Hands a dropped, still unreaped child to the process-wide reaper thread.
void hand_to_reaper(std::shared_ptr<ChildState> state);

// A pidfd for `pid`, or a closed descriptor where the kernel has none.
FileDescriptor open_pidfd(pid_t pid);
// Sends `signal` through the pidfd when there is one, else by id.
void send_signal(const FileDescriptor& pidfd, pid_t pid, int signal);

}  // namespace platform::process::detail
