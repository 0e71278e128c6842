#include <iterator>
#include <utility>

#include "agent/tools/approval.hpp"
#include "handlers/asking_pane.hpp"
#include "handlers/pane_busy.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/log/log.hpp"

namespace vantorel::shell {

bool RootView::answer_permission(std::uint64_t request, bool allow) {
    // A click or a phone's answer given for a request that has been settled or replaced since (the next
    // one came up before the answer was read, drawn or not) must not decide the request that waits now.
    const std::optional<agent::ApprovalGate::Request> waiting = agent_control->pending_request();
    if (!pending_command || request != pending_command_id || (waiting && waiting->id != request)) {
        vantorel_core::log::warn("vantorel", "권한 응답 드롭 — 보이던 요청이 아님(request={} shown={})", request,
                                 pending_command_id);
        return false;
    }
    // The decision is recorded in the conversation of the pane whose turn asked, whichever pane is active.
    // Which pane that is, and whether its turn is running, are asked before the answer releases the
    // request: once released, the worker may finish its turn (a denied command needs no run) before
    // this function goes on, and a turn seen as ended would leave the line where the update step then
    // writes the turn's last output over it.
    const std::optional<std::size_t> detached = handlers::asking_detached_turn(*this);
    const std::size_t pane = handlers::asking_pane(*this).value_or(active_pane);
    // A turn that went on without its pane (answered from the phone) keeps the line in its own session.
    std::vector<vantorel_core::ChatMessage>& conversation =
        detached ? detached_turns[*detached].messages
                 : (pane == active_pane || pane >= pane_messages.size() ? messages : pane_messages[pane]);
    // While that pane's turn runs, its last message is the answer being written: the update step keeps
    // replacing that message's text with the turn's output. The decision line goes in front of it, so it is
    // neither overwritten nor split from the answer it belongs to.
    const std::size_t before = conversation.size();
    const bool turn_running =
        detached ? detached_turns[*detached].busy && detached_turns[*detached].busy->load() : handlers::is_pane_busy(*this, pane);
    const bool running = turn_running && before > 0 && conversation.back().role == vantorel_core::ChatRole::Assistant;
    // The gate wakes the waiting worker itself; an answer with nothing waiting is dropped there.
    agent_control->answer(request, allow);
    const std::size_t shown_before = messages.size();
    resolve_pending_command(allow ? vantorel_core::CommandDecision::Approved
                                  : vantorel_core::CommandDecision::Denied);
    // The note is written into the shown conversation; another pane's goes on to that pane's.
    if (&conversation != &messages && messages.size() == shown_before + 1) {
        conversation.push_back(std::move(messages.back()));
        messages.pop_back();
    }
    if (running && conversation.size() == before + 1)
        std::swap(conversation[before - 1], conversation[before]);
    return true;
}

}  // namespace vantorel::shell
