#pragma once
// Facts about the running program itself.

#include <filesystem>
#include <optional>

namespace platform::process {

// The full path of the running executable; none when the system cannot tell it.
std::optional<std::filesystem::path> current_executable();

}  // namespace platform::process
