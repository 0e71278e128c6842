// Switching the active pane for a request that came from a phone: the pane's conversation (its older
// messages too), its session label and its draft with the draft's file chips come forward, the old pane
// keeps its own. Every other pane switch of the window (a click, the arrow keys, a layout without room for
// the active pane) goes through here as well, so a pane's conversation always travels with the label it is
// stored under.

#include <utility>

#include "state/root_view.hpp"

namespace vantorel::shell {

void RootView::switch_pane_remote(std::size_t pane) {
    if (pane == active_pane || pane >= pane_count()) return;
    ensure_pane_slots();

    const std::size_t old = active_pane;
    if (old < pane_messages.size()) {
        pane_messages[old] = std::move(messages);
        messages.clear();
        if (old < pane_older_messages.size()) pane_older_messages[old] = std::move(older_messages);
        older_messages.clear();
        if (old < pane_drafts.size()) pane_drafts[old] = std::move(input);
        input.clear();
        if (old < pane_draft_files.size()) pane_draft_files[old] = std::move(mentioned_files);
        mentioned_files.clear();
    }
    if (old < pane_session_labels.size()) pane_session_labels[old] = std::move(session_label);
    session_label.clear();
    if (old < pane_model_mode.size()) pane_model_mode[old] = mode;

    active_pane = pane;
    if (pane < pane_model_mode.size()) mode = pane_model_mode[pane];
    messages = pane < pane_messages.size() ? pane_messages[pane] : std::vector<vantorel_core::ChatMessage>{};
    older_messages =
        pane < pane_older_messages.size() ? pane_older_messages[pane] : std::vector<vantorel_core::ChatMessage>{};
    session_label = pane < pane_session_labels.size() ? pane_session_labels[pane] : std::string();
    set_input(pane < pane_drafts.size() ? pane_drafts[pane] : std::string());
    mentioned_files = pane < pane_draft_files.size() ? std::exchange(pane_draft_files[pane], {})
                                                     : std::vector<std::string>{};
}

}  // namespace vantorel::shell
