#pragma once
// Reading and writing a child's pipes with a deadline and a stop, for peers that may hang (language and MCP
// servers): a wait that passes the deadline, or is stopped, is reported instead of blocking the caller.

#include <chrono>
#include <functional>
#include <string_view>

#include "base/stop_wait.hpp"
#include "platform/process/outcome.hpp"
#include "platform/process/pipe.hpp"

namespace platform::process {

using Deadline = std::chrono::steady_clock::time_point;

enum class Readiness { Ready, TimedOut, Failed, Stopped };

// Asked at least every 100 ms while a wait below lasts; true gives the wait up. Empty: never.
using StopCheck = vantorel_core::StopCheck;

// Waits until the pipe has bytes (or its end) to read.
Readiness wait_readable(const ReadPipe& pipe, Deadline deadline, const StopCheck& stop = {});

// Writes every byte before the deadline; a time-out is the error "timed out" (code ETIMEDOUT), a stop
// the error ECANCELED.
Outcome<void> write_all_before(WritePipe& pipe, std::string_view bytes, Deadline deadline,
                               const StopCheck& stop = {});

}  // namespace platform::process
