#pragma once
// Facts about the running program itself.

#include <filesystem>
#include <optional>

namespace platform::process {

// The full path of the running executable; none when the system cannot tell it.
std::optional<std::filesystem::path> current_executable();

// Makes a write to a pipe or socket whose reader is gone fail with an error instead of ending the
// process with SIGPIPE (for a program that writes to its standard output for a client that may leave).
void ignore_broken_pipe_signal();

}  // namespace platform::process
