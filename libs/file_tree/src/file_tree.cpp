#include "file_tree/file_tree.hpp"

#include "vantorel_core/text/visible_text.hpp"

#include "fuzzy/matcher.hpp"
#include "platform/walk/walker.hpp"
#include "base/utf8.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace file_tree {

namespace {

// Breadth-first order: shallower entries first, then by path bytes.
bool shallower_first(const FileEntry& a, const FileEntry& b) {
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.path < b.path;
}

// Keeps the `limit` first entries in breadth-first order (unordered among themselves).
void keep_shallowest(std::vector<FileEntry>& entries, std::size_t limit) {
    if (entries.size() <= limit) return;
    std::nth_element(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(limit), entries.end(),
                     shallower_first);
    entries.resize(limit);
}

// The project walk of the scan and of the file search: every entry below the root but git's own.
// `visit` sees each entry with its path relative to the root, real bytes.
void walk_project(std::string_view root, const std::function<bool(const platform::walk::WalkEntry&)>& visit) {
    namespace walk = platform::walk;
    walk::walk(root, walk::project_scan_options(), [&](const walk::WalkEntry& item) {
        if (item.depth == 0) return walk::WalkControl::Continue;
        // Git's own folder (at the root or in a nested repository) holds no project files, and a working
        // repository's loose objects alone can outnumber the limit: it is neither entered nor counted.
        // A ".git" file (a worktree's or a submodule's link) is git's too.
        if (item.name == ".git") return walk::WalkControl::SkipDirectory;
        return visit(item) ? walk::WalkControl::Continue : walk::WalkControl::Stop;
    });
}

}  // namespace

namespace {

std::string_view parent_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

void sort_by_path(std::vector<FileEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const FileEntry& a, const FileEntry& b) { return a.path < b.path; });
}

FileEntry entry_of(const platform::walk::WalkEntry& item) {
    FileEntry entry;
    entry.path = std::string(item.relative_path);
    entry.name = std::string(item.name);
    entry.depth = item.depth - 1;
    entry.is_dir = item.kind == platform::walk::EntryKind::Directory;
    return entry;
}

}  // namespace

FileTree scan_project(std::string_view root, std::size_t limit) {
    FileTree tree;
    // The whole project is walked so that every top-level folder is kept whatever the walk order; the
    // candidates are cut back to the limit whenever they reach twice it, so memory stays bounded.
    const std::size_t prune_at = std::max<std::size_t>(limit * 2, 64);
    // How many entries each folder holds, to know afterwards which kept folders the cut left incomplete.
    std::unordered_map<std::string, std::size_t> found_in;
    walk_project(root, [&](const platform::walk::WalkEntry& item) {
        ++tree.found;
        ++found_in[std::string(parent_of(item.relative_path))];
        tree.entries.push_back(entry_of(item));
        if (tree.entries.size() >= prune_at) keep_shallowest(tree.entries, limit);
        return true;
    });
    keep_shallowest(tree.entries, limit);
    sort_by_path(tree.entries);
    if (tree.cut()) {
        std::unordered_map<std::string_view, std::size_t> kept_in;
        for (const FileEntry& entry : tree.entries) ++kept_in[parent_of(entry.path)];
        for (const FileEntry& entry : tree.entries) {
            if (!entry.is_dir) continue;
            const auto found = found_in.find(entry.path);
            const auto kept = kept_in.find(entry.path);
            const std::size_t held = found == found_in.end() ? 0 : found->second;
            if (held > (kept == kept_in.end() ? 0 : kept->second)) tree.unlisted.insert(entry.path);
        }
    }
    return tree;
}

FolderListing list_folder(std::string_view root, std::string_view folder, std::size_t limit) {
    FolderListing listing;
    listing.folder = std::string(folder);
    const std::string inside = listing.folder + "/";
    const auto by_path = [](const FileEntry& a, const FileEntry& b) { return a.path < b.path; };
    const std::size_t prune_at = std::max<std::size_t>(limit * 2, 64);
    namespace walk = platform::walk;
    walk::walk(root, walk::project_scan_options(), [&](const walk::WalkEntry& item) {
        if (item.depth == 0) return walk::WalkControl::Continue;
        if (item.name == ".git") return walk::WalkControl::SkipDirectory;
        const std::string_view path = item.relative_path;
        const bool is_dir = item.kind == walk::EntryKind::Directory;
        if (path.size() > inside.size() && path.substr(0, inside.size()) == inside) {
            // A direct entry of the folder; what lies deeper is listed when its own folder is opened.
            ++listing.found;
            listing.entries.push_back(entry_of(item));
            if (listing.entries.size() >= prune_at) {
                std::nth_element(listing.entries.begin(), listing.entries.begin() + static_cast<std::ptrdiff_t>(limit),
                                 listing.entries.end(), by_path);
                listing.entries.resize(limit);
            }
            return is_dir ? walk::WalkControl::SkipDirectory : walk::WalkControl::Continue;
        }
        // Only the folders on the way down are entered, so that their ignore files apply as in the scan.
        const bool on_the_way = path == folder || (path.size() < folder.size() && folder.substr(0, path.size()) == path &&
                                                   folder[path.size()] == '/');
        if (!is_dir) return walk::WalkControl::Continue;
        return on_the_way ? walk::WalkControl::Continue : walk::WalkControl::SkipDirectory;
    });
    sort_by_path(listing.entries);
    if (listing.entries.size() > limit) listing.entries.resize(limit);
    return listing;
}

void merge_folder_listing(FileTree& tree, FolderListing listing) {
    tree.unlisted.erase(listing.folder);
    if (listing.found > listing.entries.size())
        tree.folder_cuts[listing.folder] = {listing.entries.size(), listing.found};
    else
        tree.folder_cuts.erase(listing.folder);
    std::unordered_set<std::string> listed;
    for (const FileEntry& entry : listing.entries) listed.insert(entry.path);
    // The listing replaces what the tree held in the folder: an entry gone since goes, with all below it.
    const std::string inside = listing.folder + "/";
    std::unordered_set<std::string> present;
    std::erase_if(tree.entries, [&](const FileEntry& entry) {
        if (entry.path.size() <= inside.size() || entry.path.compare(0, inside.size(), inside) != 0) return false;
        std::string_view top = std::string_view(entry.path).substr(inside.size());
        top = top.substr(0, top.find('/'));
        const std::string child = inside + std::string(top);
        if (!listed.contains(child)) {
            tree.unlisted.erase(entry.path);
            tree.folder_cuts.erase(entry.path);
            return true;
        }
        if (child == entry.path) present.insert(entry.path);
        return false;
    });
    bool added = false;
    for (FileEntry& entry : listing.entries) {
        if (present.contains(entry.path)) continue;
        if (entry.is_dir) tree.unlisted.insert(entry.path);
        tree.entries.push_back(std::move(entry));
        added = true;
    }
    if (added) sort_by_path(tree.entries);
}

std::vector<std::string> open_unlisted_folders(const FileTree& tree) {
    std::vector<std::string> waiting;
    for (const FileEntry* entry : tree.visible_entries())
        if (entry->is_dir && tree.expanded.contains(entry->path) && tree.unlisted.contains(entry->path))
            waiting.push_back(entry->path);
    return waiting;
}

void rescan_project(FileTree& tree, std::string_view root, std::size_t limit) {
    FileTree fresh = scan_project(root, limit);
    keep_open_folders(fresh, tree);
    tree = std::move(fresh);
}

void keep_open_folders(FileTree& fresh, const FileTree& before) {
    std::unordered_set<std::string_view> folders, files;
    for (const FileEntry& entry : fresh.entries) (entry.is_dir ? folders : files).insert(entry.path);
    // A folder the fresh scan did not reach may still be there, below a folder that is listed when open.
    for (const std::string& path : before.expanded)
        if (folders.contains(path) || (fresh.cut() && !files.contains(path))) fresh.expanded.insert(path);
    if (!fresh.cut()) return;
    // What an open folder showed from its own listing stays shown until the folder is listed again, so
    // the rows do not blink away and back on every rescan. Parents come before their entries in path
    // order, so a carried folder's own entries follow it.
    std::unordered_set<std::string> carried_folders;
    std::vector<FileEntry> carried;
    for (const FileEntry& entry : before.entries) {
        if (folders.contains(entry.path) || files.contains(entry.path)) continue;
        const std::string parent(parent_of(entry.path));
        const bool parent_waits = fresh.unlisted.contains(parent) || carried_folders.contains(parent);
        if (!parent_waits || !fresh.expanded.contains(parent) || before.unlisted.contains(parent)) continue;
        if (entry.is_dir) {
            carried_folders.insert(entry.path);
            fresh.unlisted.insert(entry.path);
        }
        carried.push_back(entry);
    }
    for (const auto& [folder, folder_cut] : before.folder_cuts)
        if (fresh.unlisted.contains(folder)) fresh.folder_cuts.emplace(folder, folder_cut);
    if (carried.empty()) return;
    for (FileEntry& entry : carried) fresh.entries.push_back(std::move(entry));
    sort_by_path(fresh.entries);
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

std::vector<std::string> search_project_files(std::string_view root, std::string_view query, std::size_t limit,
                                              const std::atomic<bool>& stop) {
    struct Scored {
        std::string path;
        std::int32_t score;
    };
    const fuzzy::FuzzyQuery prepared(query);
    std::vector<Scored> matches;
    walk_project(root, [&](const platform::walk::WalkEntry& item) {
        if (stop.load(std::memory_order_relaxed)) return false;
        if (item.kind == platform::walk::EntryKind::Directory) return true;
        if (auto score = prepared.score(item.relative_path)) matches.push_back({std::string(item.relative_path), *score});
        return true;
    });
    // Walk order differs from run to run on the parallel walk; path order makes ties stable.
    const auto better = [](const Scored& a, const Scored& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.path.size() != b.path.size()) return a.path.size() < b.path.size();
        return a.path < b.path;
    };
    const std::size_t kept = std::min(limit, matches.size());
    std::partial_sort(matches.begin(), matches.begin() + static_cast<std::ptrdiff_t>(kept), matches.end(), better);
    std::vector<std::string> result;
    result.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) result.push_back(std::move(matches[i].path));
    return result;
}

std::optional<std::vector<std::string>> ProjectFileSearch::find(std::string_view root, std::string_view query,
                                                                std::size_t limit, const StartThread& start_thread) {
    Request request{std::string(root), std::string(query), limit};
    std::shared_ptr<std::atomic<bool>> stop;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->answered == request) return state_->answer;
        if (state_->asked == request) return std::nullopt;
        if (state_->stop_running) state_->stop_running->store(true);
        stop = std::make_shared<std::atomic<bool>>(false);
        state_->stop_running = stop;
        state_->asked = request;
    }
    // The thread holds the shared state, so a window closed while it runs leaves it nothing dangling.
    start_thread([state = state_, request = std::move(request), stop] {
        auto paths = search_project_files(request.root, request.query, request.limit, *stop);
        std::lock_guard lock(state->mutex);
        if (stop->load() || state->asked != request) return;
        state->answered = request;
        state->answer = std::move(paths);
        state->arrived = true;
    });
    return std::nullopt;
}

void ProjectFileSearch::forget() {
    std::lock_guard lock(state_->mutex);
    // A search still running goes on: its answer is the one a picker waits for.
    if (state_->asked == state_->answered) state_->asked.reset();
    state_->answered.reset();
    state_->answer.clear();
}

bool ProjectFileSearch::take_arrival() {
    std::lock_guard lock(state_->mutex);
    return std::exchange(state_->arrived, false);
}

std::string shown_name(std::string_view name) { return vantorel_core::shown_text(name); }

}  // namespace file_tree
