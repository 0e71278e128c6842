#pragma once
// A project folder scanned once into a flat list of entries sorted by relative path, with the set
// of folders the user has expanded. The sidebar, the side panel, the file picker and the composer's
// file-reference popup all read one tree; a rescan replaces it whole.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace file_tree {

struct FileEntry {
    std::string path;        // relative to the project root, '/' between components
    std::string name;        // the last component of `path`
    std::size_t depth = 0;   // the number of '/' in `path`
    bool is_dir = false;     // false for files and for symbolic links, whatever they point to
};

struct FileTree {
    std::vector<FileEntry> entries;          // sorted by `path` as byte strings
    std::unordered_set<std::string> expanded;  // relative paths of expanded folders

    // Collapses an expanded folder or expands a collapsed one; a path that is not a folder entry
    // changes nothing.
    void toggle_dir(std::string_view path);

    // The entries an expand/collapse view shows: those of depth 0 and the contents of expanded
    // folders whose parents are all expanded. The pointers stay valid until the tree changes.
    std::vector<const FileEntry*> visible_entries() const;
};

// The scan every caller uses: at most this many entries.
constexpr std::size_t scan_limit = 2000;

// Walks `root` (hidden entries included, ignore files honoured, links not followed, git's own ".git"
// folders and files left out and not counted) and keeps the first `limit` entries in walk order, then
// sorts them. Never fails: what cannot be read is missing.
FileTree scan_project(std::string_view root, std::size_t limit);

// The file entries whose path fuzzily matches `query`, best score first, then shorter paths, then
// tree order; at most `limit` of them.
std::vector<const FileEntry*> fuzzy_search_files(const FileTree& tree, std::string_view query, std::size_t limit);

}  // namespace file_tree
