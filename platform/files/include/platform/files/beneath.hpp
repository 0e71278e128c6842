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
    // A temporary file beside the target, renamed over it; the target keeps its permission bits.
    // Where the folder refuses a new file, the target is truncated and written in place.
    AtomicWhereAllowed,
    InPlace,
};

// Creates or replaces the file with exactly `content`. On failure a temporary file is removed and
// the target is untouched (in place: it may have been truncated).
Outcome<void> write_file_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                 std::string_view content, ReplaceMode mode = ReplaceMode::AtomicWhereAllowed);

// The error of a path that names something other than a file or a folder ("Not a regular file").
SystemError not_a_regular_file();

// The error of a path that would leave the root ("Invalid cross-device link" on Linux).
bool is_escape_error(const SystemError& error);

}  // namespace platform::files
