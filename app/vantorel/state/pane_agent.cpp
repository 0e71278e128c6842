/*
 * Converts an agent to its stored name and back; both functions must agree on every string, or a
 * stored choice would not load again.
 */
#include "state/pane_agent.hpp"

namespace vantorel::shell {

std::string_view pane_agent_name(PaneAgent agent) {
    switch (agent) {
        case PaneAgent::Claude:
            return "claude";
        case PaneAgent::Codex:
            return "codex";
        case PaneAgent::Builtin:
            break;
    }
    // Builtin lands here, as would a value outside the enum.
    return "vantorel";
}

std::optional<PaneAgent> pane_agent_from_name(std::string_view name) {
    if (name == "claude") return PaneAgent::Claude;
    if (name == "codex") return PaneAgent::Codex;
    if (name == "vantorel") return PaneAgent::Builtin;
    return std::nullopt;
}

}  // namespace vantorel::shell
