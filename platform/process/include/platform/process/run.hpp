#pragma once
// Running a child to its end while collecting both output streams, without deadlock however much it
// writes: one thread feeds the input and drains both pipes together.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/process/child.hpp"
#include "platform/process/command.hpp"
#include "platform/process/outcome.hpp"

namespace platform::process {

struct CaptureOptions {
    // Written to the child's standard input, which is then closed. A child that exits without reading
    // it all is not an error. Empty: standard input stays as the command says.
    std::string input;
    // When the child runs longer, its whole process tree is ended and `timed_out` is set.
    std::optional<std::chrono::milliseconds> time_limit;
    // Asked at least every 100 ms while the child runs; once it says so, the child's whole process tree
    // is ended and `stopped` is set. Empty: never.
    std::function<bool()> stop = {};
    // The standard output is read up to about this many bytes; a child that writes more has its whole
    // process tree ended and `output_limit_reached` set. Empty: no bound.
    std::optional<std::size_t> output_limit = std::nullopt;
};

struct CapturedOutput {
    ExitStatus status = ExitStatus::exited(0);
    std::string standard_output;
    std::string standard_error;
    bool timed_out = false;
    bool stopped = false;
    bool output_limit_reached = false;
};

// Starts the command with its output and error piped and waits for its end. Fails only when it cannot
// be started or its status cannot be read.
Outcome<CapturedOutput> run_and_capture(Command command, const CaptureOptions& options = {});

}  // namespace platform::process
