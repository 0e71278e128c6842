#pragma once
// Finding a program by name along a search path, as the shell does.

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform::process {

// The separator of entries in a PATH value.
inline constexpr char path_list_separator = ':';

// The full path of the executable `name`. A name with a "/" is checked as it stands (relative to
// `working_dir`); otherwise each non-empty entry of `search_path` is tried in order, relative entries
// against `working_dir`. A match is a regular file (links followed) that this user may execute.
std::optional<std::filesystem::path> find_executable(std::string_view name, std::string_view search_path,
                                                     const std::filesystem::path& working_dir);

}  // namespace platform::process
