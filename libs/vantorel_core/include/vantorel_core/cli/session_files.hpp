#pragma once
// Two small file helpers for the command-line agents' transcripts: a bounded head of a file as text, and
// the Codex session files of a folder tree, newest first.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace vantorel_core {

// At most `limit` bytes from the start of the file, cut at the first byte that is not valid UTF-8 (a
// character cut by the limit included); the empty text when the file cannot be opened or is no regular
// file (a FIFO is refused without waiting for a writer, a device is never read).
std::string read_text_file(const std::filesystem::path& path, std::size_t limit);

// The "rollout-*.jsonl" files of the tree (down to five levels below `folder`, folder links not followed),
// the most recently modified first, at most `count` of them.
std::vector<std::filesystem::path> list_files_sorted(const std::filesystem::path& folder, std::size_t count);
// The walk of list_files_sorted: appends the rollout files below `folder`, which lies `depth` levels down.
void scan_rollout_files(const std::filesystem::path& folder, std::vector<std::filesystem::path>& found, int depth);

}  // namespace vantorel_core
