/*
 * Edits a workspace store on disk as one read, change and write under a file lock that the caller
 * already holds. The store is loaded, the caller's function edits a copy, and the copy is saved
 * when it differs from what was read. Before the load, temporary files left beside the store by
 * writers that have ended are deleted.
 */
#include "vantorel_core/planner/workspace_write.hpp"
#include "vantorel_core/store/file_lock_try.hpp"

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/process/self.hpp"

namespace vantorel_core {

namespace {

// `save_workspace_store` writes through "<stem>.<pid>.ws.tmp" beside the file.
constexpr std::string_view temp_suffix = ".ws.tmp";

// The temporary files beside `path` whose writer no longer runs: a writer killed between writing its
// temporary file and moving it into place leaves it behind.
void remove_abandoned_temp_files(const std::filesystem::path& path) {
    const std::string prefix = path.stem().string() + ".";
    std::error_code error;
    std::filesystem::directory_iterator entries(path.parent_path(), error);
    if (error) return;
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        // The length must exceed both parts together, so at least one character lies between them
        // and the subtraction below cannot wrap. For "plan.json" the prefix is "plan.", and
        // "plan.417.ws.tmp" leaves "417".
        if (name.size() <= prefix.size() + temp_suffix.size() || !name.starts_with(prefix) ||
            !name.ends_with(temp_suffix))
            continue;
        const std::string_view digits =
            std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - temp_suffix.size());
        int pid = 0;
        const auto [end, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
        // from_chars stops at the first character that is no digit, so "41x" parses as 41 and is
        // refused because the end was not reached.
        if (failed != std::errc() || end != digits.data() + digits.size() || pid <= 0) continue;
        if (pid == platform::process::current_process_id() || platform::process::process_running(pid)) continue;
        std::error_code ignored;
        std::filesystem::remove(entry.path(), ignored);
    }
}

}  // namespace

Result<WorkspaceStore> change_workspace_file(const std::filesystem::path& path, const FileLock& lock,
                                             const WorkspaceStore& fallback,
                                             const std::function<void(WorkspaceStore&)>& change) {
    if (!lock.held()) return lock_not_taken(lock);
    remove_abandoned_temp_files(path);
    // The fallback stands in when the load gives no value; it reaches the disk only if the change
    // alters it.
    const WorkspaceStore read = load_workspace_store(path).value_or(fallback);
    WorkspaceStore changed = read;
    change(changed);
    if (changed == read) return changed;
    if (Status written = save_workspace_store(path, changed); !written) return written.error();
    return changed;
}

}  // namespace vantorel_core
