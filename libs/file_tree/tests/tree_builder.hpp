/*
 * Input order is free, but parent folders are not added, so callers list them. paths_of turns
 * entry pointers, which must not be null, back into strings for comparison.
 */
#pragma once
// Builds a FileTree from relative paths, a trailing '/' marking a folder, sorted like a scan.

#include "file_tree/file_tree.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace file_tree {

inline FileTree tree_of(std::vector<std::string> paths) {
    FileTree tree;
    for (std::string path : paths) {
        FileEntry entry;
        // An empty path would make back() undefined.
        entry.is_dir = path.back() == '/';
        // Dropping the slash first gives "src/util/" the name "util" and depth 1.
        if (entry.is_dir) path.pop_back();
        entry.path = path;
        entry.name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
        entry.depth = static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
        tree.entries.push_back(entry);
    }
    std::stable_sort(tree.entries.begin(), tree.entries.end(),
                     [](const FileEntry& a, const FileEntry& b) { return a.path < b.path; });
    return tree;
}

inline std::vector<std::string> paths_of(const std::vector<const FileEntry*>& entries) {
    std::vector<std::string> out;
    for (const FileEntry* e : entries) out.push_back(e->path);
    return out;
}

}  // namespace file_tree
