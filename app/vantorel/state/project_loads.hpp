#pragma once
// The project work of a window that grows with the project — the tree's scan, a folder's listing, the
// change list — run on worker threads. The UI thread asks for a job and goes on drawing; each worker
// hands its result back here, and the window's update step takes it. A job asked again while one for the
// same thing runs is run once more after it, so the last answer is always of the newest state.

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
#include "vantorel_core/state/app_state.hpp"

namespace vantorel::shell {

class ProjectLoads {
public:
    using StartThread = std::function<void(std::function<void()>)>;

    // A project's tree and change list, scanned together.
    struct Scan {
        std::string root;
        file_tree::FileTree tree;
        std::vector<vantorel_core::NumstatEntry> changes;
    };
    struct Taken {
        std::optional<Scan> scan;  // the newest scan that finished since the last take
        std::vector<std::pair<std::string, file_tree::FolderListing>> listings;  // (root, listing)
    };

    // Scans `root` (its tree, at most `limit` entries, and its change list) on a worker.
    void scan(std::string root, std::size_t limit, const StartThread& start_thread);
    // Lists one folder of `root` on a worker, at most `limit` entries; once per folder until it arrives.
    void list_folder(std::string root, std::string folder, std::size_t limit, const StartThread& start_thread);
    // Whether a scan of `root` was asked and has not been taken yet.
    bool scanning(const std::string& root) const;
    // Whether a listing of the folder was asked and has not been taken yet.
    bool listing(const std::string& root, const std::string& folder) const;
    // What the workers handed back since the last take.
    Taken take();

private:
    struct State {
        mutable std::mutex mutex;
        std::optional<std::string> scan_root;  // the root of the newest scan asked, until its result is taken
        std::size_t scan_limit = 0;
        bool scan_running = false;
        bool scan_again = false;  // a scan was asked after the running one read what it scans
        std::optional<Scan> scanned;
        std::set<std::pair<std::string, std::string>> listings_asked;
        std::vector<std::pair<std::string, file_tree::FolderListing>> listed;
    };
    static void run_scan(const std::shared_ptr<State>& state, const StartThread& start_thread);

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace vantorel::shell
