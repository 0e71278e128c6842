// The update step's side of a paired phone: the built-in agent's pending approval mirrored into the window
// and announced to the phones, the phone's sends routed to the pane they are meant for, its answers to the
// announced approval, and the pairing code for the pairing dialog.

#include <optional>
#include <string>
#include <string_view>

#include "agent/tools/approval.hpp"
#include "engine/pane_agent_switch.hpp"
#include "handlers/asking_pane.hpp"
#include "platform/ui/entity.hpp"
#include "relay_node/relay_sessions.hpp"
#include "relay_node/send_receipt.hpp"
#include "shell/update_steps.hpp"
#include "state/session_registry.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/text.hpp"
#include "vantorel_core/store/project_keys.hpp"

namespace vantorel::shell::update_steps {

namespace {

constexpr std::size_t kMaxSessionIdBytes = 128;

// The id a pending approval is announced to the phones with; an answer names it back.
constexpr std::string_view kAnnouncedPermissionId = "current";

// What the phone is told about a send that did not reach a conversation.
constexpr std::string_view remote_send_session_changed = relay_send_session_changed;
constexpr std::string_view remote_send_not_open = relay_send_not_open;
constexpr std::string_view remote_send_empty = relay_send_empty;
constexpr std::string_view remote_send_not_taken = "the pane did not take the message";
constexpr std::string_view remote_send_agent_missing = "the agent of this session could not be started";

// The id under which the active pane's built-in session is published to the phones.
std::string active_relay_session_id(const RootView& view) {
    std::string project;
    if (const std::optional<std::string> folder = view.active_pane_root()) project = vantorel_core::project_key(*folder);
    return vantorel_core::session_file_stem(project, view.session_label);
}

// The session whose turn asks: the phone shows the request under it, not under the session the window shows.
std::string asking_relay_session_id(const RootView& view) {
    if (const std::optional<std::size_t> turn = handlers::asking_detached_turn(view)) {
        const TurnOrigin& origin = view.detached_turns[*turn].origin;
        return vantorel_core::session_file_stem(origin.project, origin.session);
    }
    const std::optional<std::size_t> pane = handlers::asking_pane(view);
    if (!pane || *pane == view.active_pane || *pane >= view.pane_session_labels.size()) return active_relay_session_id(view);
    return vantorel_core::session_file_stem(view.pane_project(*pane).value_or(""), view.pane_session_labels[*pane]);
}

bool is_command_line_pane(const RootView& view, std::size_t pane) {
    return pane < view.pane_agent.size() && view.pane_agent[pane] != PaneAgent::Builtin && pane < view.pane_cli.size() &&
           view.pane_cli[pane];
}

// Whether the text reached a conversation: the send took the composer text (sent, or queued behind a turn).
bool sent_in_pane(RootView& view, std::size_t pane, const std::string& text, Instant now) {
    const std::size_t previous = view.active_pane;
    if (pane != previous) view.switch_pane_remote(pane);
    const bool sent = send_in_active_pane(view, text, now);
    if (pane != previous) view.switch_pane_remote(previous);
    return sent;
}

// The error for the phone, or none when the text went into the command-line session.
std::optional<std::string> route_command_line_send(RootView& view, const std::string& session_id, PaneAgent agent,
                                                   const std::string& text, Instant now) {
    view.ensure_pane_slots();
    for (std::size_t pane = 0; pane < view.pane_count() && pane < view.pane_cli_session.size(); ++pane) {
        if (view.pane_cli_session[pane] != session_id || !is_command_line_pane(view, pane)) continue;
        if (sent_in_pane(view, pane, text, now)) return std::nullopt;
        return std::string(remote_send_not_taken);
    }
    const std::size_t active = view.active_pane;
    if (active < view.pane_cli_session.size()) view.pane_cli_session[active] = session_id;
    engine::switch_pane_agent(view, active, agent);
    // When the agent could not be started (it is missing, or failed), the pane kept its old agent: the
    // phone's text was meant for the command-line session and is not handed to another agent.
    if (!is_command_line_pane(view, active) || view.pane_agent[active] != agent)
        return std::string(remote_send_agent_missing);
    if (sent_in_pane(view, active, text, now)) return std::nullopt;
    return std::string(remote_send_not_taken);
}

// The answer for one send, after doing what it asks when it can be placed.
std::optional<std::string> route_one_send(RootView& view, const std::string& session_id, const std::string& text,
                                          Instant now) {
    if (vantorel_core::trim(text).empty()) return std::string(remote_send_empty);
    const std::string_view id(session_id);
    if (!names_cli_session(id)) {
        const std::optional<std::size_t> pane = view.pane_of_relay_session(session_id);
        if (!pane) {
            // Taken only when no window shows the session: the text reaches no conversation, and the phone
            // is told so (the relay's side tells a session that is no stored one any more apart).
            vantorel_core::log::warn("vantorel", "원격 send 세션 불일치 — 드롭(req={})", session_id);
            return std::string(remote_send_not_open);
        }
        if (sent_in_pane(view, *pane, text, now)) return std::nullopt;
        return std::string(remote_send_not_taken);
    }
    const bool claude = id.starts_with(relay_claude_prefix);
    const std::string_view agent_id = id.substr(claude ? relay_claude_prefix.size() : relay_codex_prefix.size());
    // The agent's id becomes an argument of its command line: only a plain id is taken.
    if (!is_plain_session_id(agent_id)) return std::string(remote_send_session_changed);
    return route_command_line_send(view, session_id, claude ? PaneAgent::Claude : PaneAgent::Codex, text, now);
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
    // Requests are told apart by the gate's id: the next one may show the same command.
    std::optional<agent::ApprovalGate::Request> request = view.agent_control->pending_request();
    const std::uint64_t id = request ? request->id : 0;
    if (id == view.pending_command_id && (request ? view.pending_command == request->summary : !view.pending_command))
        return false;
    if (!request) {
        view.pending_command.reset();
        view.pending_command_id = 0;
        return true;
    }
    if (!view.pending_command) {
        const WindowServices& services = installed_window_services();
        if (services.relay_event_bus && services.publish_relay_permission) {
            if (std::shared_ptr<relay::RelayEventBus> bus = services.relay_event_bus())
                services.publish_relay_permission(*bus, asking_relay_session_id(view), kAnnouncedPermissionId,
                                                  request->summary);
        }
        view.announced_permission = id;
    }
    // A request that replaced another without a step in between is shown, but not announced again.
    view.pending_command = std::move(request->summary);
    view.pending_command_id = id;
    return true;
}

bool route_remote_sends(RootView& view, Instant now) {
    const WindowServices& services = installed_window_services();
    if (!services.take_relay_messages) return false;
    // This window takes the sends meant for it: one naming a conversation that one of its panes shows, and
    // one that no other window holds (the program's registry of open sessions says), which it answers at
    // once: a command-line session is resumed in its active pane, a built-in session is refused as not
    // open. A send that no window takes is refused by its sender's time limit.
    std::vector<RemoteSend> sends = services.take_relay_messages([&view](std::string_view id) {
        if (view.pane_of_relay_session(id)) return true;
        if (names_cli_session(id)) {
            for (std::size_t pane = 0; pane < view.pane_count() && pane < view.pane_cli_session.size(); ++pane)
                if (view.pane_cli_session[pane] == id && is_command_line_pane(view, pane)) return true;
        }
        return !relay_session_held_elsewhere(view, id);
    });
    if (sends.empty()) return false;
    for (RemoteSend& send : sends) {
        std::optional<std::string> error = route_one_send(view, send.session_id, send.text, now);
        if (send.answer) send.answer(std::move(error));
    }
    return true;
}

bool deliver_remote_answers(RootView& view) {
    const WindowServices& services = installed_window_services();
    if (!services.take_relay_permission_answers) return false;
    // This window takes the answers to the request it announced: the one its turn of that session waits for.
    // An answer that no open window waits for (answered here already, withdrawn, replaced, or never asked)
    // is taken too, to be dropped, so it can never answer a later request.
    const auto waited_for_in = [](const RootView& holder, const RemotePermissionAnswer& answer) {
        const std::optional<agent::ApprovalGate::Request> asked =
            holder.agent_control ? holder.agent_control->pending_request() : std::nullopt;
        return holder.announced_permission && asked && asked->id == *holder.announced_permission &&
               holder.pending_command && holder.pending_command_id == *holder.announced_permission &&
               answer.permission_id == kAnnouncedPermissionId && answer.session_id == asking_relay_session_id(holder);
    };
    const auto waited_for_anywhere = [&](const RemotePermissionAnswer& answer) {
        if (waited_for_in(view, answer)) return true;
        for (const platform::ui::Entity<RootView>& other : other_root_views(view))
            if (waited_for_in(other.read(), answer)) return true;
        return false;
    };
    const std::vector<RemotePermissionAnswer> answers = services.take_relay_permission_answers(
        [&](const RemotePermissionAnswer& answer) { return waited_for_in(view, answer) || !waited_for_anywhere(answer); });
    bool answered = false;
    for (const RemotePermissionAnswer& answer : answers) {
        if (!waited_for_in(view, answer)) {
            vantorel_core::log::warn("vantorel", "원격 권한 응답 드롭 — 기다리는 요청 없음(session={} permission={})",
                                     answer.session_id, answer.permission_id);
            continue;
        }
        answered = view.answer_permission(*view.announced_permission, answer.allow) || answered;
    }
    return answered;
}

void take_pair_code(RootView& view) {
    if (!view.pair_dialog_open) return;
    // A code that can pair no phone any more (used, revoked after wrong guesses, expired) is not shown as
    // if it could: the dialog says so and offers a new one.
    if (!view.pair_code.empty()) {
        const WindowServices& services = installed_window_services();
        if (services.pair_code_live && !services.pair_code_live(view.pair_code)) {
            view.pair_code.clear();
            view.pair_failure = PairCodeAnswer{"", PairCodeFailure::Spent, {}};
        }
        return;
    }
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
