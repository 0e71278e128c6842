// The slash popover of a command-line agent pane: the agent's own commands, with its model switch spread
// into one "model <name>" entry per model the agent offers, filtered by what follows the "/".

#include <algorithm>
#include <string_view>

#include "state/pane_agent.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::shell {

std::vector<std::string> RootView::slash_candidates() const {
    // While the planner is shown the composer's text is a line of its tab, never a command.
    if (!show_workbench || !input.starts_with('/')) return {};
    const std::string_view rest = std::string_view(input).substr(1);
    if (rest.find(' ') != std::string_view::npos) return {};
    const std::string query = vantorel_core::to_lower(rest);
    if (active_pane >= pane_slash_commands.size()) return {};

    std::vector<std::string> models;
    if (active_pane < pane_agent.size()) {
        if (pane_agent[active_pane] == PaneAgent::Claude)
            models.assign(kClaudeModelChoices.begin(), kClaudeModelChoices.end());
        else if (pane_agent[active_pane] == PaneAgent::Codex)
            models = codex_models;
    }
    const auto model_entries = [&](std::vector<std::string>& out) {
        for (const std::string& model : models) out.push_back("model " + model);
    };

    std::vector<std::string> entries;
    bool had_model = false;
    for (const std::string& name : pane_slash_commands[active_pane]) {
        if (!models.empty() && name == "model") {
            had_model = true;
            model_entries(entries);
        } else {
            entries.push_back(name);
        }
    }
    if (!models.empty() && !had_model) model_entries(entries);

    if (query.empty()) return entries;
    std::erase_if(entries, [&](const std::string& entry) {
        return vantorel_core::to_lower(entry).find(query) == std::string::npos;
    });
    return entries;
}

}  // namespace vantorel::shell
