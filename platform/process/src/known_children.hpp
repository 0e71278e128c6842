#pragma once
// The children of this program that somebody collects: the ones it started itself (through Command)
// until they are reaped, and the orphans handed to the reaper. Once the program is a child subreaper,
// every other child is an orphan that came back to it (a descendant whose parent ended); nobody else
// would ever collect it, so the reaper adopts it and it leaves no zombie.
//
// The lock is held around every start and its registration, and around every reap and its removal, so
// an orphan scan never takes a child that is about to be registered, nor one that took over the id of
// a child reaped a moment before: the exit status of a child its owner waits for is never taken from it.

#include <sys/types.h>

#include <mutex>

#include "platform/process/pipe.hpp"

namespace platform::process::detail {

std::unique_lock<std::mutex> lock_known_children();
// With the lock held.
void note_known_child(pid_t pid);
void forget_known_child(pid_t pid);
// With the lock held: whether the program started the child `pid` itself (an adopted orphan it did not).
bool started_child(pid_t pid);

// Registers the program's child `pid` as an adopted orphan and hands it to the reaper, unless it is
// known already. Only for a child that nobody else collects.
void adopt_orphan(pid_t pid);

// From the call on, orphans are adopted: by collect_orphans, and by the reaper about once a second.
void start_adopting_orphans();
bool adopting_orphans();

}  // namespace platform::process::detail
