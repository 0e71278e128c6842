#pragma once
// Runs a program to its end for a test: its standard input fed from a text, its two output streams captured.

#include <string>
#include <vector>

namespace testing_support {

struct ChildResult {
    int exit_status = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

enum class ChildOutput {
    Captured,
    // The reading end of the child's standard output is closed before it starts writing, as a client
    // that has gone away would leave it; `out` stays empty.
    ClosedByReader,
};

// argv[0] is the program's path. The child inherits the environment of the test process, and starts
// with SIGPIPE at its default action whatever the test process does with it.
ChildResult run_child(const std::vector<std::string>& argv, const std::string& input = {},
                      ChildOutput output = ChildOutput::Captured);

// Whether a process of process group `group` is alive, as /proc lists them (zombies do not count).
bool process_group_alive(int group);
// Whether /proc lists the process at all (a zombie is listed).
bool process_listed(int pid);
// The children of the test process that have ended and wait to be collected.
std::vector<int> zombie_children();

}  // namespace testing_support
