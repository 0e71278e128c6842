#pragma once
// File access confined to one folder. Every path is relative to an open root folder and is resolved
// by the kernel with RESOLVE_BENEATH, so a link or ".." planted after the caller checked the path
// cannot lead out of the root. Kernels without openat2 get the plain open, followed by a check of
// the opened file's real path against the root (or, where no link may be followed, a walk of the path
// one name at a time). Every file that is written in a project is written through here.

#include <filesystem>
#include <functional>
#include <string>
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

// How a path below the root may be reached.
enum class Links {
    // Links are followed as long as they stay below the root: a file of the user's or of a tool's choosing.
    StayBelow,
    // No link is followed anywhere on the path ("Too many levels of symbolic links"): the files the program
    // creates and appends to in a project for itself, which a repository could otherwise plant as links.
    NotFollowed,
};

// `root` must be an absolute canonical folder and `relative` a path below it without "..". Only a
// regular file is opened: a folder gives "Is a directory", anything else (a named pipe, a socket, a
// device) the not_a_regular_file() error, without waiting on it.
Outcome<ReadFile> open_for_reading_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                           Links links = Links::StayBelow);

enum class ReplaceMode {
    // A temporary file beside the target, given the target's owner, group, extended attributes (its access
    // list among them) and exact permission bits, renamed over it. The target is rewritten in place instead
    // where the folder refuses a new file, where the owner, group or an attribute cannot be given, and
    // where the file has more than one name.
    AtomicWhereAllowed,
    InPlace,
};

// Creates or replaces the file with exactly `content`. A file this user may not write, or that has no
// write bit at all, is refused ("Permission denied"); so is anything but a regular file (a named pipe, a
// socket, a device: not_a_regular_file(), without waiting on it) and a link in the file's place. On failure
// the target is as it was: a temporary file is removed, and a file rewritten in place gets its old bytes back.
Outcome<void> write_file_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                 std::string_view content, ReplaceMode mode = ReplaceMode::AtomicWhereAllowed,
                                 Links links = Links::StayBelow);

// Creates a new file holding exactly `content`. Whatever is at the name already is left alone: a regular
// file gives EEXIST ("File exists"), a link ELOOP, a folder EISDIR, anything else not_a_regular_file(). A
// write that fails leaves no file.
Outcome<void> create_file_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                  std::string_view content, Links links = Links::NotFollowed);

// What to add at the end of a file, given its bytes: an empty text adds nothing; an error leaves the file.
using Addition = std::function<Outcome<std::string>(std::string_view current)>;

// Adds `addition`'s bytes at the end of the file, creating it when missing (a file created here is removed
// again when nothing is added). Refuses as write_file_beneath does, and never waits on a special file. A
// write that fails cuts the file back to its old length, so it is never left with half a line.
Outcome<void> append_to_file_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                     const Addition& addition, Links links = Links::NotFollowed);

// Makes the folder `relative` (its parent must exist); a folder already there is fine. A link in its
// place gives ELOOP, anything else ENOTDIR.
Outcome<void> create_folder_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                    Links links = Links::NotFollowed);

// Whether write_file_beneath would write the file at `path` (following links) rather than refuse it: a
// missing file may be created, an existing regular file needs a write bit and this user's right to write;
// anything else is refused.
bool may_write_file(const std::filesystem::path& path);

// The error of a path that names something other than a file or a folder ("Not a regular file").
SystemError not_a_regular_file();
bool is_not_a_regular_file(const SystemError& error);

// The error of a path that would leave the root ("Invalid cross-device link" on Linux).
bool is_escape_error(const SystemError& error);

// The error of a link that was not followed ("Too many levels of symbolic links").
bool is_link_error(const SystemError& error);

}  // namespace platform::files
