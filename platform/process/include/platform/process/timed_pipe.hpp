#pragma once
// Reading and writing a child's pipes with a deadline, for peers that may hang (language servers): a wait
// that passes the deadline is reported instead of blocking the caller for ever.

#include <chrono>
#include <string_view>

#include "platform/process/outcome.hpp"
#include "platform/process/pipe.hpp"

namespace platform::process {

using Deadline = std::chrono::steady_clock::time_point;

enum class Readiness { Ready, TimedOut, Failed };

// Waits until the pipe has bytes (or its end) to read.
Readiness wait_readable(const ReadPipe& pipe, Deadline deadline);

// Writes every byte before the deadline; a time-out is the error "timed out" (code ETIMEDOUT).
Outcome<void> write_all_before(WritePipe& pipe, std::string_view bytes, Deadline deadline);

}  // namespace platform::process
