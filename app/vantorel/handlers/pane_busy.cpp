/*
 * Answers from the view's per-pane lists, testing each index against the list it is about to read
 * because the lists may differ in length.
 */
#include "handlers/pane_busy.hpp"

#include "state/root_view.hpp"

namespace vantorel::handlers {

bool is_builtin_pane(const shell::RootView& view, std::size_t pane) {
    return pane >= view.pane_agent.size() || view.pane_agent[pane] == shell::PaneAgent::Builtin;
}

std::string_view pane_agent_label(const shell::RootView& view, std::size_t pane) {
    if (pane < view.pane_agent.size()) {
        switch (view.pane_agent[pane]) {
            case shell::PaneAgent::Claude:
                return "Claude";
            case shell::PaneAgent::Codex:
                return "Codex";
            case shell::PaneAgent::Builtin:
                break;
        }
    }
    // Reached by a built-in entry and by a pane past the list, the same two cases is_builtin_pane
    // accepts.
    return "Vantorel";
}

bool is_pane_busy(const shell::RootView& view, std::size_t pane) {
    // An entry may be null, so it is tested before it is followed.
    if (is_builtin_pane(view, pane))
        return pane < view.pane_busy.size() && view.pane_busy[pane] && view.pane_busy[pane]->load();
    return pane < view.pane_cli.size() && view.pane_cli[pane] && view.pane_cli[pane]->busy();
}

}  // namespace vantorel::handlers
