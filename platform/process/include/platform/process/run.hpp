#pragma once
// The one runner for outside programs that run to an end (git, helpers, probes): the child's output is
// collected without deadlock however much it writes — one thread feeds the input and drains both pipes
// together — and every run is bounded by a stop, a time limit and an output bound.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/process/child.hpp"
#include "platform/process/command.hpp"
#include "platform/process/outcome.hpp"

namespace platform::process {

// What ends a run before the child does. Every run names all three, so that no caller can start a child
// that outlives what it waits for: once one fires, the child's whole process tree is ended.
struct RunBounds {
    RunBounds(std::function<bool()> stop, std::optional<std::chrono::milliseconds> time_limit,
              std::size_t output_limit)
        : stop(std::move(stop)), time_limit(time_limit), output_limit(output_limit) {}

    // Asked at least every 100 ms while the child runs; once it says so, `stopped` is set. Empty: the
    // caller has nothing that stops it (the time limit still does).
    std::function<bool()> stop;
    // Past it, `timed_out` is set. None only for a child that waits on the user (a folder chooser),
    // whom the stop and the user's own answer end.
    std::optional<std::chrono::milliseconds> time_limit;
    // The standard output is read up to about this many bytes; a child that writes more is ended and
    // `output_limit_reached` set. Its error output is kept up to the same size, the rest dropped.
    std::size_t output_limit;
};

struct CapturedOutput {
    ExitStatus status = ExitStatus::exited(0);
    std::string standard_output;
    std::string standard_error;
    bool timed_out = false;
    bool stopped = false;
    bool output_limit_reached = false;
};

// Starts the command with its output and error piped and waits for its end, or for the first of the
// bounds. `input` is written to its standard input, which is then closed (a child that exits without
// reading it all is not an error); empty: standard input stays as the command says. Fails only when
// the child cannot be started or its status cannot be read.
Outcome<CapturedOutput> run_and_capture(Command command, const RunBounds& bounds, std::string_view input = {});

}  // namespace platform::process
