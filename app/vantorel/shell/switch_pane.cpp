// Making another pane active from the window itself (a click on the pane, the arrow keys, a picked folder):
// the pane's conversation and draft come forward, its command-line session counts as read, and the project
// tree and change list follow its folder.

#include "state/root_view.hpp"

namespace vantorel::shell {

void RootView::switch_pane(std::size_t pane) {
    if (pane == active_pane || pane >= pane_count()) return;
    ensure_pane_slots();

    // A session id is "<kind>:<id>"; the unread set holds the agent's own id.
    if (pane < pane_cli_session.size() && pane_cli_session[pane]) {
        const std::string& id = *pane_cli_session[pane];
        if (const std::size_t colon = id.find(':'); colon != std::string::npos)
            unread_cli_sessions.erase(id.substr(colon + 1));
    }

    switch_pane_remote(pane);
    suggestions.clear();

    if (pane < pane_roots.size() && pane_roots[pane]) show_project(*pane_roots[pane]);
}

}  // namespace vantorel::shell
