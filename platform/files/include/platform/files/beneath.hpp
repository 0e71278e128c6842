#pragma once
// File access confined to one folder. Every path is relative to an open root folder and is resolved
// by the kernel with RESOLVE_BENEATH, so a link or ".." planted after the caller checked the path
// cannot lead out of the root. Kernels without openat2 get the plain open, followed by a check of
// the opened file's real path against the root.

#include <filesystem>
#include <string_view>

#include "platform/process/outcome.hpp"
#include "platform/process/pipe.hpp"

namespace platform::files {

using platform::process::Outcome;
using platform::process::SystemError;

// A file opened for reading; reads through the process layer's ByteReader interface, so a
// BufferedReader can read its lines.
class ReadFile final : public platform::process::ByteReader {
public:
    explicit ReadFile(platform::process::FileDescriptor fd) : fd_(std::move(fd)) {}
    Outcome<std::size_t> read_some(char* buffer, std::size_t size) override;

private:
    platform::process::FileDescriptor fd_;
};

// `root` must be an absolute canonical folder and `relative` a path below it without "..". Only a
// regular file is opened: a folder gives "Is a directory", anything else (a named pipe, a socket, a
// device) the not_a_regular_file() error, without waiting on it.
Outcome<ReadFile> open_for_reading_beneath(const std::filesystem::path& root, const std::filesystem::path& relative);

enum class ReplaceMode {
    // A temporary file beside the target, given the target's owner, group and permission bits, renamed
    // over it. The target is rewritten in place instead where the folder refuses a new file, where the
    // owner or group cannot be given, and where the file has more than one name.
    AtomicWhereAllowed,
    InPlace,
};

// Creates or replaces the file with exactly `content`. A file this user may not write, or that has no
// write bit at all, is refused ("Permission denied"). On failure the target is as it was: a temporary
// file is removed, and a file rewritten in place gets its old bytes back.
Outcome<void> write_file_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                 std::string_view content, ReplaceMode mode = ReplaceMode::AtomicWhereAllowed);

// Whether write_file_beneath would write the file at `path` (following links) rather than refuse it: a
// missing file may be created, an existing regular file needs a write bit and this user's right to write.
bool may_write_file(const std::filesystem::path& path);

// The error of a path that names something other than a file or a folder ("Not a regular file").
SystemError not_a_regular_file();

// The error of a path that would leave the root ("Invalid cross-device link" on Linux).
bool is_escape_error(const SystemError& error);

}  // namespace platform::files
