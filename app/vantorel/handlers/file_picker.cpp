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
    std::vector<std::string> matches;
    for (const file_tree::FileEntry* entry :
         file_tree::fuzzy_search_files(file_tree, file_picker_query, kFilePickerMatchLimit))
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
