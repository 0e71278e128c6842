// The popover commands of the key dispatcher: stepping through the file picker's matches, and stepping through
// and taking the command-line agents' slash candidates.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "state/root_view.hpp"
#include "vantorel_core/state/selection_wrap.hpp"

namespace vantorel::shell {

void RootView::move_file_picker_selection(std::int64_t step) {
    const std::vector<std::string> matches = file_picker_matches().value_or(std::vector<std::string>{});
    if (matches.empty()) {
        file_picker_selection = 0;
        return;
    }
    const auto count = static_cast<std::int64_t>(matches.size());
    const auto current = static_cast<std::int64_t>(std::min(file_picker_selection, matches.size() - 1));
    // The step may be any size in either direction; the remainder is taken non-negative.
    std::int64_t next = (current + step % count) % count;
    if (next < 0) next += count;
    file_picker_selection = static_cast<std::size_t>(next);
}

void RootView::accept_slash_candidate() {
    const std::vector<std::string> candidates = slash_candidates();
    if (!candidates.empty()) {
        const std::size_t picked = std::min(cli_slash_selection, candidates.size() - 1);
        set_input("/" + candidates[picked] + " ");
    }
    cli_slash_selection = 0;
}

void RootView::move_slash_candidate(std::int32_t step) {
    const std::vector<std::string> candidates = slash_candidates();
    if (candidates.empty()) return;
    cli_slash_selection = vantorel_core::wrapped_selection(cli_slash_selection, step, candidates.size());
}

bool RootView::has_slash_candidates() const {
    if (active_pane >= pane_agent.size() || pane_agent[active_pane] == PaneAgent::Builtin) return false;
    return !slash_candidates().empty();
}

}  // namespace vantorel::shell
