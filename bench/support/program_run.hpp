#pragma once
// Runs another program (or this one again) as a whole process, for the benchmarks that compare a
// figure with a peer program in the same run.

#include <string>
#include <vector>

namespace bench_support {

// Runs `args` (the program is looked up on PATH) with its standard output sent to `output_fd`;
// false when it cannot be started or does not exit with 0.
bool run_program(std::vector<std::string> args, int output_fd);

// One run of a program: whether it exited with 0, its wall time, and the processor time (user and
// system, every thread counted) it and its children used. A busy machine stretches the wall time
// of a run by what it gives other work; the processor time grows far less, so comparing both tells
// a slower program from a crowded machine.
struct ProgramRun {
    bool ok = false;
    double wall_seconds = 0;
    double cpu_seconds = 0;
};
ProgramRun time_program(std::vector<std::string> args, int output_fd);

// The file descriptor of /dev/null, opened once for writing.
int null_output();

}  // namespace bench_support
