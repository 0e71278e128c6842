// The file picker (Ctrl+P): its matches over the project tree and its Enter action.

#include <algorithm>

#include "file_tree/file_tree.hpp"
#include "handlers/open_file.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::shell {
namespace {

constexpr std::size_t kFilePickerMatchLimit = 30;

}  // namespace

std::vector<std::string> RootView::file_picker_matches() const {
    // A blank query lists nothing; any other is matched as typed, so a space at its end must match a space.
    if (vantorel_core::trim(file_picker_query).empty()) return {};
    return project_file_matches(file_picker_query, kFilePickerMatchLimit);
}

std::vector<std::string> RootView::project_file_matches(std::string_view query, std::size_t limit) const {
    // A tree that holds the whole project answers at once; one the scan cut short answers only until
    // the search over the whole project (on a thread of its own) is in.
    const auto& start = installed_window_services().start_thread;
    if (file_tree.cut() && !project_root.empty() && start) {
        std::optional<std::vector<std::string>> answer = project_file_search.find(project_root, query, limit, start);
        // A search that ran at once (a test's inline thread) is in by now.
        if (!answer) answer = project_file_search.find(project_root, query, limit, start);
        if (answer) return *answer;
    }
    std::vector<std::string> matches;
    for (const file_tree::FileEntry* entry : file_tree::fuzzy_search_files(file_tree, query, limit))
        matches.push_back(entry->path);
    return matches;
}

void RootView::open_picked_file(platform::ui::Context<RootView>& cx) {
    const std::vector<std::string> matches = file_picker_matches();
    if (matches.empty()) return;
    const std::size_t picked = std::min(file_picker_selection, matches.size() - 1);
    file_picker_open = false;
    file_picker_marked_range.reset();
    handlers::open_file(*this, matches[picked], cx);
}

}  // namespace vantorel::shell
