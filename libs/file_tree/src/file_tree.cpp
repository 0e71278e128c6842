#include "file_tree/file_tree.hpp"

#include "fuzzy/matcher.hpp"
#include "platform/walk/walker.hpp"
#include "base/utf8.hpp"

#include <algorithm>
#include <optional>

namespace file_tree {

FileTree scan_project(std::string_view root, std::size_t limit) {
    namespace walk = platform::walk;
    FileTree tree;
    walk::walk(root, walk::project_scan_options(), [&](const walk::WalkEntry& item) {
        // The limit is tested before each item, so the walk reads nothing past the last kept entry.
        if (tree.entries.size() >= limit) return walk::WalkControl::Stop;
        if (item.depth == 0) return walk::WalkControl::Continue;
        // Git's own folder (at the root or in a nested repository) holds no project files, and a working
        // repository's loose objects alone can outnumber the limit: it is neither entered nor counted.
        // A ".git" file (a worktree's or a submodule's link) is git's too.
        if (item.name == ".git") return walk::WalkControl::SkipDirectory;
        FileEntry entry;
        entry.path = vantorel_core::to_valid_utf8(item.relative_path);
        entry.name = vantorel_core::to_valid_utf8(item.name);
        entry.depth = item.depth - 1;
        entry.is_dir = item.kind == walk::EntryKind::Directory;
        tree.entries.push_back(std::move(entry));
        return walk::WalkControl::Continue;
    });
    // Which entries survive the limit follows the walk order; the sort comes after the cut.
    std::stable_sort(tree.entries.begin(), tree.entries.end(),
                     [](const FileEntry& a, const FileEntry& b) { return a.path < b.path; });
    return tree;
}

void FileTree::toggle_dir(std::string_view path) {
    const std::string key(path);
    if (expanded.erase(key) > 0) return;
    const bool is_folder_entry = std::any_of(entries.begin(), entries.end(),
                                             [&](const FileEntry& e) { return e.is_dir && e.path == key; });
    if (is_folder_entry) expanded.insert(key);
}

std::vector<const FileEntry*> FileTree::visible_entries() const {
    std::vector<const FileEntry*> visible;
    std::optional<std::size_t> hiding_depth;
    for (const FileEntry& entry : entries) {
        if (hiding_depth) {
            if (entry.depth > *hiding_depth) continue;
            hiding_depth.reset();
        }
        visible.push_back(&entry);
        if (entry.is_dir && !expanded.count(entry.path)) hiding_depth = entry.depth;
    }
    return visible;
}

namespace {

// Whether the path lies in a repository's own folder: a ".git" component anywhere.
bool inside_git_folder(std::string_view path) {
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (path.substr(start, slash - start) == ".git") return true;
        start = slash + 1;
    }
    return false;
}

}  // namespace

std::vector<const FileEntry*> fuzzy_search_files(const FileTree& tree, std::string_view query, std::size_t limit) {
    struct Scored {
        const FileEntry* entry;
        std::int32_t score;
    };
    const fuzzy::FuzzyQuery prepared(query);
    std::vector<Scored> matches;
    for (const FileEntry& entry : tree.entries) {
        // Git's own files (hooks, objects, refs) are no files of the project to pick or mention.
        if (entry.is_dir || inside_git_folder(entry.path)) continue;
        if (auto score = prepared.score(entry.path)) matches.push_back({&entry, *score});
    }
    std::stable_sort(matches.begin(), matches.end(), [](const Scored& a, const Scored& b) {
        if (a.score != b.score) return a.score > b.score;
        return a.entry->path.size() < b.entry->path.size();
    });
    std::vector<const FileEntry*> result;
    for (std::size_t i = 0; i < matches.size() && i < limit; ++i) result.push_back(matches[i].entry);
    return result;
}

}  // namespace file_tree
