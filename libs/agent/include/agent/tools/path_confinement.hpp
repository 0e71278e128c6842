#pragma once
// Where a tool may touch the file system: every tool path is joined to the project root (an absolute
// path replaces it), resolved by the operating system and accepted only inside the canonical root,
// compared component by component (so "/p2" is not inside "/p"). Symbolic links are followed to their
// final target, dangling ones included, for reading and for writing alike.

#include <filesystem>
#include <optional>
#include <string_view>

namespace agent {

// The canonical form of an existing path inside the root; none when it is missing or outside.
std::optional<std::filesystem::path> resolve_existing_in_root(const std::filesystem::path& root,
                                                              std::string_view tool_path);

// For a file that may not exist yet: its folder must exist inside the root. The result is the
// canonical folder joined with the last component; when that names a symbolic link, the link is
// followed to its final target (which need not exist), and the target must lie inside the root too.
std::optional<std::filesystem::path> resolve_new_in_root(const std::filesystem::path& root,
                                                         std::string_view tool_path);

// True when `root` is a component-wise prefix of `path` (a path lies inside itself).
bool lies_inside(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace agent
