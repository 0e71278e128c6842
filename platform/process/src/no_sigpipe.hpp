#pragma once
// One write to a pipe that reports a vanished reader as EPIPE instead of raising SIGPIPE.

#include <cstddef>
#include <string_view>

#include "platform/process/outcome.hpp"

namespace platform::process::detail {

// Writes what the pipe takes at once (may be less than all, or 0 with EAGAIN on a non-blocking pipe).
Outcome<std::size_t> write_some_without_sigpipe(int fd, std::string_view bytes);

}  // namespace platform::process::detail
