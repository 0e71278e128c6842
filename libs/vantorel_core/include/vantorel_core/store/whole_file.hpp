#pragma once
// Reading a whole file in one call. The failure is told apart (nothing there, a folder, refused on open,
// refused while reading, not UTF-8) so that each caller words it as its users expect.

#include <filesystem>
#include <optional>
#include <string>

namespace vantorel_core {

enum class ReadFailure {
    Missing,     // nothing exists at the path
    Directory,   // the path names a folder
    OpenFailed,  // the system refused to open the file
    ReadFailed,  // the file opened but reading it failed
    NotUtf8,     // read in full, but the text asked for is not valid UTF-8
};

struct WholeFileError {
    ReadFailure failure;
    int os_error = 0;  // the system's error number (0 for NotUtf8)
    // The system's description of os_error ("Permission denied"), or "stream did not contain valid UTF-8".
    std::string message() const;
};

struct WholeFile {
    std::string contents;
    std::optional<WholeFileError> error;
    bool ok() const { return !error; }
};

// All bytes of the file at `path`.
WholeFile read_file_bytes(const std::filesystem::path& path);
// All of the file at `path` as text: contents that are not valid UTF-8 are an error.
WholeFile read_file_text(const std::filesystem::path& path);

}  // namespace vantorel_core
