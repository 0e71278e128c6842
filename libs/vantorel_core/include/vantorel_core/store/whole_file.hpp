#pragma once
// Reading a whole file in one call. The failure is told apart (nothing there, a folder, refused on open,
// refused while reading, not UTF-8) so that each caller words it as its users expect.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/process/pipe.hpp"

namespace vantorel_core {

enum class ReadFailure {
    Missing,      // nothing exists at the path
    Directory,    // the path names a folder
    NotRegular,   // the path names something other than a file or a folder (a FIFO, a device, a socket)
    TooLarge,     // the file holds more bytes than the caller's limit
    OutsideRoot,  // the path leads out of the folder it is read beneath (a link or "..")
    OpenFailed,   // the system refused to open the file
    ReadFailed,   // the file opened but reading it failed
    NotUtf8,      // read in full, but the text asked for is not valid UTF-8
};

struct WholeFileError {
    ReadFailure failure;
    int os_error = 0;         // the system's error number (0 for the failures the system does not name)
    std::size_t limit = 0;    // for TooLarge: the limit the file passed
    // The system's description of os_error ("Permission denied"), or "Not a regular file", "file larger
    // than N bytes", "path leads outside the project", "stream did not contain valid UTF-8".
    std::string message() const;
};

struct WholeFile {
    std::string contents;
    std::optional<WholeFileError> error;
    bool ok() const { return !error; }
};

// Far above any file the program reads whole; a caller that knows its file's size names a smaller limit.
inline constexpr std::size_t whole_file_default_limit = std::size_t{256} << 20;

// A regular file opened for reading as the readers below open it: without waiting (a FIFO never blocks the
// caller) and refused when it is anything but a regular file (a FIFO, a device such as /dev/zero, a socket)
// or a folder, links followed. `size` is its size when it was opened.
struct OpenedFile {
    platform::process::FileDescriptor file;
    std::size_t size = 0;
    std::optional<WholeFileError> error;
    bool ok() const { return !error; }
};
OpenedFile open_regular_file(const std::filesystem::path& path);

// The first bytes of the file at `path`, at most `limit` of them (read into a buffer of that size, so for
// heads of a file): a longer file is no error, and a read that fails after some bytes ends them there.
// Opened as open_regular_file opens it.
WholeFile read_file_start(const std::filesystem::path& path, std::size_t limit);

// All bytes of the file at `path`. Only a regular file is read, opened without waiting (a FIFO never
// blocks the caller), and at most `limit` bytes of it: a longer file is the TooLarge error.
WholeFile read_file_bytes(const std::filesystem::path& path, std::size_t limit = whole_file_default_limit);
// All of the file at `path` as text: contents that are not valid UTF-8 are an error.
WholeFile read_file_text(const std::filesystem::path& path, std::size_t limit = whole_file_default_limit);
// A file of a project as text, `relative` opened beneath `root` by the kernel: a link or ".." that leads
// out of the root is the OutsideRoot error, so a cloned repository cannot make the program read a file
// elsewhere in its place. Otherwise read as read_file_text reads.
WholeFile read_project_file_text(const std::filesystem::path& root, const std::filesystem::path& relative,
                                 std::size_t limit);

}  // namespace vantorel_core
