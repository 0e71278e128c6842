// The shown project's tree and change list: scanned, listed and refreshed on worker threads, and taken
// back by the window's update step. Open folders are kept per project, across pane switches and rescans.

#include "state/project_loads.hpp"

#include <algorithm>

#include "handlers/side_panel_handlers.hpp"
#include "state/root_view.hpp"
#include "state/window_services.hpp"
#include "vantorel_core/git/git.hpp"

namespace vantorel::shell {

namespace {

using namespace std::chrono_literals;

// git on a huge change (a file of hundreds of megabytes) or behind a filter that hangs would hold the
// change list for minutes: past this, the list is unknown and says so. Its output for tens of thousands
// of files stays far below the bound.
constexpr std::chrono::milliseconds kChangeListTimeLimit = 20s;
constexpr std::size_t kChangeListOutputLimit = std::size_t{64} << 20;

// Where the window services start no threads (a view built outside a window), the work runs at once.
const ProjectLoads::StartThread& thread_starter() {
    static const ProjectLoads::StartThread run_here = [](std::function<void()> body) { body(); };
    const ProjectLoads::StartThread& start = installed_window_services().start_thread;
    return start ? start : run_here;
}

}  // namespace

ProjectLoads::~ProjectLoads() {
    state_->closed = true;
}

void ProjectLoads::scan(std::string root, std::size_t limit, const StartThread& start_thread) {
    {
        std::lock_guard lock(state_->mutex);
        state_->scan_root = root;
        state_->changes_root = std::move(root);
        state_->scan_limit = limit;
        state_->scanned.reset();
        state_->changed.reset();
        if (state_->scan_running) {
            // The running scan may have read the project before the change this scan is for: it runs
            // again once it ends. Scans asked together before it starts are one scan of the newest.
            state_->scan_again = true;
            state_->superseded = true;
            return;
        }
        state_->scan_running = true;
    }
    run_scan(state_, start_thread);
}

void ProjectLoads::run_scan(const std::shared_ptr<State>& state, const StartThread& start_thread) {
    // A body the thread service drops unrun (no thread could be made) must not leave the scan marked as
    // running, or no later scan would start.
    struct Running {
        std::shared_ptr<State> state;
        bool ended = false;
        ~Running() {
            if (ended || !state) return;
            std::lock_guard lock(state->mutex);
            state->scan_running = false;
            state->scan_again = false;
        }
    };
    auto running = std::make_shared<Running>();
    running->state = state;
    start_thread([running] {
        State& shared = *running->state;
        for (;;) {
            std::string root;
            std::size_t limit = 0;
            {
                std::lock_guard lock(shared.mutex);
                shared.scan_again = false;
                if (!shared.scan_root) break;
                root = *shared.scan_root;
                limit = shared.scan_limit;
            }
            Scan scan{root, file_tree::scan_project(root, limit)};
            {
                std::lock_guard lock(shared.mutex);
                if (shared.scan_again) continue;
                // The tree is shown at once; the change list follows when git has answered.
                shared.scanned = std::move(scan);
                shared.superseded = false;
            }
            // A newer scan's answer replaces this one, and a window that went away takes none: either
            // ends the git still running.
            const auto unwanted = [&shared] { return shared.superseded.load() || shared.closed.load(); };
            const vantorel_core::GitBounds bounds{unwanted, kChangeListTimeLimit, kChangeListOutputLimit};
            Changes changes{root, vantorel_core::git_numstat_changes(root, bounds)};
            std::lock_guard lock(shared.mutex);
            if (shared.scan_again) continue;
            shared.changed = std::move(changes);
            break;
        }
        std::lock_guard lock(shared.mutex);
        shared.scan_running = false;
        running->ended = true;
    });
}

void ProjectLoads::list_folder(std::string root, std::string folder, std::size_t limit,
                               const StartThread& start_thread) {
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->listings_asked.emplace(root, folder).second) return;
    }
    start_thread([state = state_, root = std::move(root), folder = std::move(folder), limit] {
        file_tree::FolderListing listing = file_tree::list_folder(root, folder, limit);
        std::lock_guard lock(state->mutex);
        state->listed.emplace_back(root, std::move(listing));
    });
}

bool ProjectLoads::scanning(const std::string& root) const {
    std::lock_guard lock(state_->mutex);
    return state_->scan_root == root;
}

bool ProjectLoads::reading_changes(const std::string& root) const {
    std::lock_guard lock(state_->mutex);
    return state_->changes_root == root;
}

bool ProjectLoads::listing(const std::string& root, const std::string& folder) const {
    std::lock_guard lock(state_->mutex);
    return state_->listings_asked.contains({root, folder});
}

ProjectLoads::Taken ProjectLoads::take() {
    Taken taken;
    std::lock_guard lock(state_->mutex);
    if (state_->scanned) {
        if (state_->scanned->root == state_->scan_root) {
            taken.scan = std::move(state_->scanned);
            state_->scan_root.reset();
        }
        state_->scanned.reset();
    }
    if (state_->changed) {
        if (state_->changed->root == state_->changes_root) {
            taken.changes = std::move(state_->changed);
            state_->changes_root.reset();
        }
        state_->changed.reset();
    }
    taken.listings = std::move(state_->listed);
    state_->listed.clear();
    for (const auto& [root, listing] : taken.listings) state_->listings_asked.erase({root, listing.folder});
    return taken;
}

void RootView::show_project(const std::string& root) {
    if (root != project_root) {
        // The tree of the project shown so far is kept with its open folders: its pane may come back.
        if (!project_root.empty())
            kept_projects[project_root] = KeptProject{std::move(file_tree), std::move(review_files)};
        file_tree = {};
        review_files.clear();
        review_changes_known = true;
        if (auto kept = kept_projects.find(root); kept != kept_projects.end()) {
            file_tree = std::move(kept->second.tree);
            review_files = std::move(kept->second.changes);
            kept_projects.erase(kept);
            file_tree_root = root;
        }
        project_root = root;
        side_list_state.reset(0);
        file_list_key = std::numeric_limits<std::uint64_t>::max();
        review_list_state.reset(0);
        review_list_key = std::numeric_limits<std::uint64_t>::max();
    }
    refresh_project();
}

void RootView::refresh_project() {
    project_file_search.forget();
    if (project_root.empty()) return;
    project_loads.scan(project_root, kProjectScanLimit, thread_starter());
    take_project_loads();
}

bool RootView::project_list_pending() const {
    return !project_root.empty() && file_tree_root != project_root && project_loads.scanning(project_root);
}

void RootView::reread_shown_review_diff() {
    // The shown diff is read again with the new list's entry, so its lines and its row's counts come from
    // the same state of the project. A file the list no longer names is read again by its path: its diff
    // now is what git gives for it (the last commit's, or none), never the lines it had.
    if (!review_path) return;
    const auto entry = std::find_if(review_files.begin(), review_files.end(),
                                    [&](const vantorel_core::NumstatEntry& e) { return e.path == *review_path; });
    handlers::open_review_diff(*this, entry != review_files.end() ? *entry : vantorel_core::NumstatEntry(*review_path));
}

void RootView::toggle_tree_folder(std::string_view path) {
    file_tree.toggle_dir(path);
    list_open_folders();
    take_project_loads();
}

void RootView::list_open_folders() {
    for (const std::string& folder : file_tree::open_unlisted_folders(file_tree))
        project_loads.list_folder(project_root, folder, kProjectScanLimit, thread_starter());
}

bool RootView::take_project_loads() {
    bool changed = false;
    // A worker that ran at once (a test's inline thread service) leaves the next listing ready at once too.
    for (;;) {
        ProjectLoads::Taken taken = project_loads.take();
        if (!taken.scan && !taken.changes && taken.listings.empty()) break;
        if (taken.scan && taken.scan->root == project_root) {
            file_tree::keep_open_folders(taken.scan->tree, file_tree);
            file_tree = std::move(taken.scan->tree);
            file_tree_root = project_root;
            changed = true;
        }
        if (taken.changes && taken.changes->root == project_root) {
            review_files = std::move(taken.changes->list.entries);
            review_changes_known = taken.changes->list.known;
            changed = true;
            reread_shown_review_diff();
        }
        for (auto& [root, listing] : taken.listings) {
            if (root == project_root) {
                file_tree::merge_folder_listing(file_tree, std::move(listing));
                changed = true;
            } else if (auto kept = kept_projects.find(root); kept != kept_projects.end()) {
                file_tree::merge_folder_listing(kept->second.tree, std::move(listing));
            }
        }
        list_open_folders();
    }
    return changed;
}

}  // namespace vantorel::shell
