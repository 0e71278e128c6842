#pragma once
// The one place where a child process comes into being. The start runs on a thread of its own that lives
// as long as the program, so that a child told to die with the program (the parent-death signal, which
// the system ties to the starting thread, not the process) dies with the program and never with a worker
// thread that happened to start it.

#include <sys/types.h>

#include "platform/process/outcome.hpp"

namespace platform::process::detail {

// What the child does between its start and its program, in this order: every signal back at its
// default action, its group or session, its three standard streams, no other descriptor, its folder, the
// parent-death signal, no blocked signal; then the program.
struct SpawnPlan {
    enum class Group { Same, Own, NewSession };
    struct Stream {
        enum class Kind { Keep, Open, Duplicate };
        Kind kind = Kind::Keep;
        const char* path = nullptr;  // Open: opened with `flags`
        int flags = 0;
        int from = -1;  // Duplicate: the descriptor copied (one above the standard ones, or a lower standard one)
    };

    const char* executable = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    Stream streams[3];
    const char* directory = nullptr;  // none: the program's own
    Group group = Group::Same;
    // The child is killed when the program ends in any way, SIGKILL included.
    bool dies_with_program = false;
};

// Starts the child; on failure nothing runs (a child that could not reach its program is collected).
Outcome<pid_t> spawn_process(const SpawnPlan& plan);

}  // namespace platform::process::detail
