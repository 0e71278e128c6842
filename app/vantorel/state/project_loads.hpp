#pragma once
// The project work of a window that grows with the project — the tree's scan, a folder's listing, the
// change list — run on worker threads. The UI thread asks for a job and goes on drawing; each worker
// hands its result back here, and the window's update step takes it. A job asked again while one for the
// same thing runs is run once more after it, so the last answer is always of the newest state. The tree
// arrives on its own, as soon as it is scanned; the change list, which waits on git, follows it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "file_tree/file_tree.hpp"
#include "vantorel_core/git/git.hpp"
#include "vantorel_core/state/app_state.hpp"

namespace vantorel::shell {

class ProjectLoads {
public:
    using StartThread = std::function<void(std::function<void()>)>;

    // A project's tree, and its change list after it.
    struct Scan {
        std::string root;
        file_tree::FileTree tree;
    };
    struct Changes {
        std::string root;
        vantorel_core::ChangeList list;
    };
    struct Taken {
        std::optional<Scan> scan;        // the newest tree scanned since the last take
        std::optional<Changes> changes;  // the newest change list read since the last take
        std::vector<std::pair<std::string, file_tree::FolderListing>> listings;  // (root, listing)
    };

    ProjectLoads() = default;
    ProjectLoads(const ProjectLoads&) = delete;
    ProjectLoads& operator=(const ProjectLoads&) = delete;
    // Ends the git run still reading a change list: nobody takes it any more.
    ~ProjectLoads();

    // Scans `root` (its tree, at most `limit` entries, then its change list) on a worker. A git run
    // of an older scan still under way is ended: its answer would be dropped.
    void scan(std::string root, std::size_t limit, const StartThread& start_thread);
    // Lists one folder of `root` on a worker, at most `limit` entries; once per folder until it arrives.
    void list_folder(std::string root, std::string folder, std::size_t limit, const StartThread& start_thread);
    // Whether a scan of `root` was asked and its tree has not been taken yet.
    bool scanning(const std::string& root) const;
    // Whether a scan of `root` was asked and its change list has not been taken yet.
    bool reading_changes(const std::string& root) const;
    // Whether a listing of the folder was asked and has not been taken yet.
    bool listing(const std::string& root, const std::string& folder) const;
    // What the workers handed back since the last take.
    Taken take();

private:
    struct State {
        mutable std::mutex mutex;
        std::optional<std::string> scan_root;     // the root of the newest scan asked, until its tree is taken
        std::optional<std::string> changes_root;  // the same, until its change list is taken
        std::size_t scan_limit = 0;
        bool scan_running = false;
        bool scan_again = false;  // a scan was asked after the running one read what it scans
        // Read by the running git, which ends once a newer scan was asked or the window went away.
        std::atomic<bool> superseded = false;
        std::atomic<bool> closed = false;
        std::optional<Scan> scanned;
        std::optional<Changes> changed;
        std::set<std::pair<std::string, std::string>> listings_asked;
        std::vector<std::pair<std::string, file_tree::FolderListing>> listed;
    };
    static void run_scan(const std::shared_ptr<State>& state, const StartThread& start_thread);

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace vantorel::shell
