#pragma once
// A project folder scanned once into a flat list of entries sorted by relative path, with the set
// of folders the user has expanded. The sidebar, the side panel, the file picker and the composer's
// file-reference popup all read one tree; a rescan replaces it whole.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace file_tree {

struct FileEntry {
    // Relative to the project root, '/' between components: the name's real bytes, which need not
    // be UTF-8, so that the entry opens what it names. Shown through `shown_name`.
    std::string path;
    std::string name;        // the last component of `path`, real bytes too
    std::size_t depth = 0;   // the number of '/' in `path`
    bool is_dir = false;     // false for files and for symbolic links, whatever they point to
};

struct FileTree {
    std::vector<FileEntry> entries;          // sorted by `path` as byte strings
    std::unordered_set<std::string> expanded;  // relative paths of expanded folders
    // The entries the scan found, those it kept included: more than `entries` holds when the scan
    // stopped at its limit.
    std::size_t found = 0;

    // Folders among `entries` whose own entries are not all among them (the scan stopped first, or the
    // folder came from a listing of its parent): opened, such a folder is listed on its own.
    std::unordered_set<std::string> unlisted;
    // Folders listed on their own whose listing stopped at its bound: what it kept and what it found.
    struct FolderCut {
        std::size_t shown = 0;
        std::size_t found = 0;
    };
    std::unordered_map<std::string, FolderCut> folder_cuts;

    bool cut() const { return found > entries.size(); }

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
// folders and files left out and not counted) and keeps `limit` entries breadth-first: every entry
// at the top before any inside a folder, a folder's own entries before those of its subfolders, and
// within one depth in path order. Every entry found is counted in `found`. Never fails: what cannot
// be read is missing.
FileTree scan_project(std::string_view root, std::size_t limit);

// One folder's own entries, read on their own when the folder is opened.
struct FolderListing {
    std::string folder;              // relative to the project root
    std::vector<FileEntry> entries;  // at most the listing's bound, in path order
    std::size_t found = 0;           // the entries the folder holds, those the rules keep
};

// Lists the entries directly inside `folder` (a path relative to `root`) by the scan's rules: the walk
// goes from the root down that path only, so the ignore files of every folder above apply. Keeps the
// first `limit` entries in path order and counts them all. A folder that is gone or ignored lists
// nothing.
FolderListing list_folder(std::string_view root, std::string_view folder, std::size_t limit);

// Puts a listing into the tree: its entries take their places in path order (an entry already there
// stays once), the folder counts as listed and, when the listing stopped at its bound, as cut; the
// folders it holds count as unlisted.
void merge_folder_listing(FileTree& tree, FolderListing listing);

// The open folders that wait for a listing: open, unlisted, and shown (every folder above is open).
std::vector<std::string> open_unlisted_folders(const FileTree& tree);

// The project scanned again after the program changed it itself (a file made, renamed or moved to
// the trash): the folders open before stay open while they are still folders.
void rescan_project(FileTree& tree, std::string_view root, std::size_t limit);
// The step of that rescan that carries the open folders over from the tree shown before.
void keep_open_folders(FileTree& fresh, const FileTree& before);

// The name as the tree shows it (`vantorel_core::shown_text`): bytes that are not UTF-8 as U+FFFD, control characters as the
// symbols that picture them (a line feed as "␊"), and the marks that turn text direction around
// (U+202A-U+202E, U+2066-U+2069, U+200E, U+200F, U+061C) as "[U+202E]", so that a name can neither
// break its row nor pass for another.
std::string shown_name(std::string_view name);

// The file entries whose path fuzzily matches `query`, best score first, then shorter paths, then
// tree order; at most `limit` of them.
std::vector<const FileEntry*> fuzzy_search_files(const FileTree& tree, std::string_view query, std::size_t limit);

// The files of the whole project below `root` (the scan's walk and rules) whose path fuzzily
// matches `query`, ranked as `fuzzy_search_files` ranks them; at most `limit` paths. Gives up, with
// what it found so far, once `stop` is set.
std::vector<std::string> search_project_files(std::string_view root, std::string_view query, std::size_t limit,
                                              const std::atomic<bool>& stop);

// The file search of a window: each new query runs `search_project_files` on a thread of its own,
// and the latest query's answer is kept until the next one. Shared by the UI thread and the threads
// it starts.
class ProjectFileSearch {
  public:
    using StartThread = std::function<void(std::function<void()>)>;

    // The answer for (root, query) when it is in; otherwise starts its search (once) and gives none.
    // A search still running for an older query is told to stop.
    std::optional<std::vector<std::string>> find(std::string_view root, std::string_view query, std::size_t limit,
                                                 const StartThread& start_thread);
    // Whether an answer came in since the last call: the window then draws again.
    bool take_arrival();
    // Forgets the answer in: the project changed, so a query answered before is searched again when it
    // is next asked. A search still running goes on and its answer counts.
    void forget();

  private:
    struct Request {
        std::string root;
        std::string query;
        std::size_t limit = 0;
        bool operator==(const Request&) const = default;
    };
    struct State {
        std::mutex mutex;
        std::optional<Request> asked;     // the latest query, running or answered
        std::optional<Request> answered;  // the query `answer` belongs to
        std::vector<std::string> answer;
        std::shared_ptr<std::atomic<bool>> stop_running;  // the running search's stop flag
        bool arrived = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace file_tree
