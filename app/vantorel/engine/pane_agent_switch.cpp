#include "engine/pane_agent_switch.hpp"

#include "agent/bridge/cli_env.hpp"
#include "agent/bridge/cli_session.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/cli/cli_session_list.hpp"

namespace vantorel::engine {

using shell::PaneAgent;
using vantorel_core::CliKind;

std::vector<std::string> default_slash_commands(PaneAgent agent) {
    switch (agent) {
        case PaneAgent::Claude:
            return {"help", "clear", "compact", "model", "cost", "review", "login", "logout"};
        case PaneAgent::Codex:
            return {"init", "compact", "diff", "status", "model", "approvals", "new", "login", "logout"};
        case PaneAgent::Builtin:
            break;
    }
    return {};
}

void switch_pane_agent(shell::RootView& view, std::size_t pane, PaneAgent agent) {
    view.ensure_pane_slots();
    if (pane >= view.pane_agent.size())
        return;
    view.pane_agent_kept[pane].reset();
    if (pane == view.active_pane) view.suggestions.clear();
    // What the agent waits on ends with the switch, whatever comes of it (also when the new agent is missing
    // or fails to start): its permission requests are refused, so it never waits on one.
    view.close_cli_requests(pane, shell::CliRequestsEnd::TurnEnded);

    // A turn still running in the pane is stopped in its session, a built-in answer so far closed by the
    // stop note; the other agent's output never lands in that answer.
    view.leave_turn_session(pane, shell::LeaveTurn::Stop);

    const auto kind = static_cast<CliKind>(agent);
    if (agent != PaneAgent::Builtin && !agent::cli_installed(kind)) {
        view.cli_install_kind = shell::kNoCliAgent;
        view.cli_install_prompt = static_cast<std::uint8_t>(agent);
        view.cli_install_prompt_pane = pane;
        return;
    }

    if (agent == PaneAgent::Builtin) {
        view.pane_cli[pane].reset();
        view.pane_agent[pane] = PaneAgent::Builtin;
        view.pane_question[pane].reset();
        view.pane_question_queue[pane] = {};
        view.pane_question_answers[pane].clear();
        view.pane_slash_commands[pane].clear();
        return;
    }

    const std::string folder =
        pane < view.pane_roots.size() && view.pane_roots[pane] ? *view.pane_roots[pane] : view.project_root;
    const auto mode = static_cast<agent::PermissionMode>(static_cast<std::uint8_t>(agent) * 4 + 2);
    auto started = agent::CliSession::start(kind, folder, std::nullopt, mode,
                                            vantorel_core::pane_resume_id(view.pane_cli_session, pane, kind));
    const std::string name(vantorel_core::cli_display_name(kind));
    if (!started.ok()) {
        view.push_pane_message(pane, vantorel_core::i18n_lookup_with2(view.language, "agent.start_failed",
                                                                      name, started.error().message));
        return;
    }
    view.pane_cli[pane] = std::move(started).value();
    view.pane_agent[pane] = agent;
    view.pane_question[pane].reset();
    view.pane_question_queue[pane] = {};
    view.pane_question_answers[pane].clear();
    view.pane_slash_commands[pane] = default_slash_commands(agent);
    view.push_pane_message(pane,
                           vantorel_core::i18n_lookup_with(view.language, "agent.session_started", name));
}

}  // namespace vantorel::engine
