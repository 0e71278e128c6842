#pragma once
// Renaming files without ever replacing an entry that is already there, even one that appeared after the
// caller looked: the check and the change are one step of the kernel. (A new file is made by
// create_file_beneath, which refuses anything at the name in one step too.)

#include <filesystem>

#include "platform/process/outcome.hpp"

namespace platform::files {

// Renames `from` to `to`; fails with EEXIST when `to` exists. Where the file system cannot refuse to
// replace in one step, the rename is done only when `to` was found missing just before.
platform::process::Outcome<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames `from` to `to`, which may name `from` itself in other letter case on a file system that ignores
// case; replaces what `to` names.
platform::process::Outcome<void> rename_entry(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform::files
