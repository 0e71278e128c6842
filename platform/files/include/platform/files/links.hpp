#pragma once
// Where a path lies and where a symbolic link leads, for the callers that must confine a path to a folder,
// say where a write goes, or write there.

#include <filesystem>
#include <optional>

namespace platform::files {

// Whether `path` lies inside the folder `root` (a folder lies inside itself), compared name by name, so
// "/p2" is not inside "/p". Both are taken as they are: the caller gives canonical paths.
bool lies_below(const std::filesystem::path& root, const std::filesystem::path& path);

// The end of the chain of symbolic links that starts at `path`: `path` itself when it is no link, otherwise
// the file the last link of the chain names (which need not exist), in a canonical folder: each step's folder
// is made canonical afresh, so links inside the chain's folders count. None for a chain of more than 40 links
// (the kernel's limit for loops) or one that passes through a folder that is not there.
std::optional<std::filesystem::path> link_destination(std::filesystem::path path);

// Whether `path`, below the canonical folder `root`, leads out of it through a link: one of its folders or
// the entry itself is a link whose chain ends outside `root`, whether or not anything is there.
bool leads_out_of(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace platform::files
