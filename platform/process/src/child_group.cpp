// Ending a child's process group gently, and telling whether anything of it is left.

#include <signal.h>

#include "child_state.hpp"
#include "platform/process/child.hpp"
#include "process_table.hpp"

namespace platform::process {

void Child::terminate_group() {
    // Holding the lock keeps the child unreaped, so its group id is still its own.
    std::lock_guard lock(state_->mutex);
    if (state_->reaped)
        return;
    ::kill(-state_->pid, SIGTERM);
    state_->signal_locked(SIGTERM);
}

bool Child::group_running() const {
    // The group id stays taken while any member lives, even after the leader was reaped, so the scan
    // cannot mistake a stranger for a member.
    for (const detail::ProcessInfo& process : detail::list_processes())
        if (process.group == state_->pid && process.state != 'Z')
            return true;
    return false;
}

}  // namespace platform::process
