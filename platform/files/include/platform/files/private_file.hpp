#pragma once
// Files that hold a user's secrets (account tokens, key material): readable and writable by the owner
// alone, in folders only the owner can enter.

#include <filesystem>
#include <string_view>

#include "platform/process/outcome.hpp"

namespace platform::files {

// Creates the folder and every missing folder above it; folders created here get mode 0700, existing
// ones are left as they are.
platform::process::Outcome<void> create_private_directories(const std::filesystem::path& folder);

// Makes `folder` a new, empty folder of mode 0700 that this process created itself, with missing folders
// above it created as create_private_directories does. An earlier entry of that name is removed (with
// everything in it, ignoring errors) only when it is a folder of this user and not a link; anything else
// in its place (a link, a file, another user's folder) stays and the call fails, so a folder planted by
// someone else in a shared place such as /tmp is never taken over.
platform::process::Outcome<void> create_fresh_private_directory(const std::filesystem::path& folder);

enum class PrivateFileMode {
    ReadWrite,         // 0600
    ReadWriteExecute,  // 0700, for a script the owner runs
};

// Writes `content` to a new file of mode 0600 (or 0700) at `path` and flushes it to disk. An existing
// entry of that name (an earlier file or a link) is removed first and never followed, so the bytes always
// land in a fresh file that nobody else can open.
platform::process::Outcome<void> write_private_file(const std::filesystem::path& path, std::string_view content,
                                                    PrivateFileMode mode = PrivateFileMode::ReadWrite);

// Replaces the file at `path` whole: the content goes to a private temporary file in the same folder, which
// is flushed and then renamed over the target, so a crash leaves either the old file or the new one.
platform::process::Outcome<void> replace_private_file(const std::filesystem::path& path, std::string_view content);

}  // namespace platform::files
