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

std::optional<std::vector<std::string>> RootView::file_picker_matches() const {
    // A blank query lists nothing; any other is matched as typed, so a space at its end must match a space.
    if (vantorel_core::trim(file_picker_query).empty()) return std::vector<std::string>{};
    return project_file_matches(file_picker_query, kFilePickerMatchLimit);
}

std::optional<std::vector<std::string>> RootView::project_file_matches(std::string_view query,
                                                                       std::size_t limit) const {
    // A tree that holds the whole project answers at once. One the scan cut short holds only a part of
    // it: the answer is the search over the whole project (on a thread of its own), and none stands in
    // for it, so that nothing acts on the best match of a part.
    // Before the project's first scan is in, an empty tree is no answer: "Searching…", and an Enter given
    // meanwhile is taken once the list arrives.
    if (project_list_pending()) return std::nullopt;
    const auto& start = installed_window_services().start_thread;
    if (file_tree.cut() && !project_root.empty() && start) {
        std::optional<std::vector<std::string>> answer = project_file_search.find(project_root, query, limit, start);
        // A search that ran at once (a test's inline thread) is in by now.
        if (!answer) answer = project_file_search.find(project_root, query, limit, start);
        return answer;
    }
    std::vector<std::string> matches;
    for (const file_tree::FileEntry* entry : file_tree::fuzzy_search_files(file_tree, query, limit))
        matches.push_back(entry->path);
    return matches;
}

void RootView::open_picked_file(platform::ui::Context<RootView>& cx) {
    const std::optional<std::vector<std::string>> matches = file_picker_matches();
    if (!matches) {
        // The best match of the whole project is opened once the search has it.
        file_picker_pending_pick = file_picker_query;
        return;
    }
    file_picker_pending_pick.reset();
    if (matches->empty()) return;
    const std::size_t picked = std::min(file_picker_selection, matches->size() - 1);
    file_picker_open = false;
    file_picker_marked_range.reset();
    handlers::open_file(*this, (*matches)[picked], cx);
}

void RootView::pick_mention() {
    const std::optional<std::string> query = mention_query();
    if (!query) return;
    const std::optional<std::vector<std::string>> matches = project_file_matches(*query, kMentionMatchLimit);
    if (!matches) {
        mention_pending_pick = *query;
        return;
    }
    mention_pending_pick.reset();
    if (!matches->empty()) insert_file_mention(matches->front());
}

void RootView::take_pending_picks(platform::ui::Context<RootView>& cx) {
    // An Enter counts for the query it was given on; typing on since then leaves it.
    if (file_picker_pending_pick && (!file_picker_open || *file_picker_pending_pick != file_picker_query))
        file_picker_pending_pick.reset();
    if (file_picker_pending_pick) {
        file_picker_selection = 0;
        if (file_picker_matches()) open_picked_file(cx);
    }
    if (mention_pending_pick && mention_query() != mention_pending_pick) mention_pending_pick.reset();
    if (mention_pending_pick && project_file_matches(*mention_pending_pick, kMentionMatchLimit)) pick_mention();
}

}  // namespace vantorel::shell
