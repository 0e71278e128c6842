// The update step's side of a paired phone: the built-in agent's pending approval mirrored into the window
// and announced to the phones, the phone's sends routed to the pane they are meant for, its answers to the
// announced approval, and the pairing code for the pairing dialog.

#include <string>
#include <string_view>

#include "engine/pane_agent_switch.hpp"
#include "shell/update_steps.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::shell::update_steps {

namespace {

constexpr std::string_view kClaudePrefix = "claude:";
constexpr std::string_view kCodexPrefix = "codex:";
constexpr std::size_t kMaxSessionIdBytes = 128;

// The id under which the active pane's built-in session is published to the phones.
std::string active_relay_session_id(const RootView& view) {
    std::string project;
    if (const std::optional<std::string> folder = view.active_pane_root()) project = vantorel_core::path_basename(*folder);
    return vantorel_core::session_file_stem(project, view.session_label);
}

bool is_command_line_pane(const RootView& view, std::size_t pane) {
    return pane < view.pane_agent.size() && view.pane_agent[pane] != PaneAgent::Builtin && pane < view.pane_cli.size() &&
           view.pane_cli[pane];
}

void route_command_line_send(RootView& view, const std::string& session_id, PaneAgent agent, const std::string& text) {
    view.ensure_pane_slots();
    for (std::size_t pane = 0; pane < view.pane_count() && pane < view.pane_cli_session.size(); ++pane) {
        if (view.pane_cli_session[pane] != session_id || !is_command_line_pane(view, pane)) continue;
        const std::size_t previous = view.active_pane;
        view.switch_pane_remote(pane);
        send_in_active_pane(view, text);
        view.switch_pane_remote(previous);
        return;
    }
    const std::size_t active = view.active_pane;
    if (active < view.pane_cli_session.size()) view.pane_cli_session[active] = session_id;
    engine::switch_pane_agent(view, active, agent);
    // When the agent could not be started (it is missing, or failed), the pane kept its old agent: the
    // phone's text was meant for the command-line session and is not handed to another agent.
    if (!is_command_line_pane(view, active) || view.pane_agent[active] != agent) return;
    send_in_active_pane(view, text);
}

}  // namespace

bool is_plain_session_id(std::string_view id) {
    if (id.empty() || id.size() > kMaxSessionIdBytes || id.front() == '-') return false;
    for (const char c : id) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_';
        if (!plain) return false;
    }
    return true;
}

bool mirror_permission_request(RootView& view) {
    std::optional<std::string> request = view.agent_control->pending();
    if (request == view.pending_command) return false;
    if (!request) {
        view.pending_command.reset();
        return true;
    }
    if (!view.pending_command) {
        const WindowServices& services = installed_window_services();
        if (services.relay_event_bus && services.publish_relay_permission) {
            if (std::shared_ptr<relay::RelayEventBus> bus = services.relay_event_bus())
                services.publish_relay_permission(*bus, active_relay_session_id(view), "current", *request);
        }
        view.announced_permission = *request;
    }
    // A request that replaced another without a step in between is shown, but not announced again.
    view.pending_command = std::move(request);
    return true;
}

bool route_remote_sends(RootView& view) {
    const WindowServices& services = installed_window_services();
    if (!services.take_relay_messages) return false;
    std::vector<std::pair<std::string, std::string>> sends = services.take_relay_messages();
    if (sends.empty()) return false;
    const std::string active_id = active_relay_session_id(view);
    for (const auto& [session_id, text] : sends) {
        if (vantorel_core::trim(text).empty()) continue;
        const std::string_view id(session_id);
        const bool claude = id.starts_with(kClaudePrefix);
        const bool codex = id.starts_with(kCodexPrefix);
        if (!claude && !codex) {
            if (session_id == active_id) {
                send_in_active_pane(view, text);
            } else {
                vantorel_core::log::warn("vantorel", "원격 send 세션 불일치 — 드롭(req={})", session_id);
            }
            continue;
        }
        const std::string_view agent_id = id.substr(claude ? kClaudePrefix.size() : kCodexPrefix.size());
        // The agent's id becomes an argument of its command line: only a plain id is taken.
        if (!is_plain_session_id(agent_id)) continue;
        route_command_line_send(view, session_id, claude ? PaneAgent::Claude : PaneAgent::Codex, text);
    }
    return true;
}

bool deliver_remote_answers(RootView& view) {
    const WindowServices& services = installed_window_services();
    if (!services.take_relay_permission_answers) return false;
    const std::vector<bool> answers = services.take_relay_permission_answers();
    bool answered = false;
    for (const bool allow : answers) {
        // A phone answers the request it was shown: once that request is no longer the pending one (answered,
        // withdrawn or replaced), the answer is dropped.
        if (!view.announced_permission || view.pending_command != view.announced_permission ||
            view.agent_control->pending() != view.announced_permission)
            continue;
        view.answer_permission(allow);
        answered = true;
    }
    return answered;
}

void take_pair_code(RootView& view) {
    if (!view.pair_dialog_open || !view.pair_code.empty()) return;
    std::lock_guard lock(view.pair_code_slot->mutex);
    if (!view.pair_code_slot->value) return;
    PairCodeAnswer answer = std::move(*view.pair_code_slot->value);
    view.pair_code_slot->value.reset();
    // An empty code would leave the dialog waiting for nothing: it counts as an answer without a code.
    if (answer.code.empty()) {
        if (answer.failure == PairCodeFailure::None)
            answer.failure = PairCodeFailure::NoCode;
        view.pair_failure = std::move(answer);
        return;
    }
    view.pair_code = std::move(answer.code);
}

}  // namespace vantorel::shell::update_steps
