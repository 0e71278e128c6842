#include "engine/session_fork.hpp"

#include <algorithm>
#include <vector>

#include "state/root_view.hpp"

namespace vantorel::engine {

namespace {

// Where the exchange a running turn is writing starts in `messages`: at the user message that began it. A
// turn that runs is no part of the copy: it finishes in the session it started in.
std::size_t running_exchange_start(const std::vector<vantorel_core::ChatMessage>& messages) {
    for (std::size_t i = messages.size(); i-- > 0;)
        if (messages[i].role == vantorel_core::ChatRole::User && messages[i].kind == vantorel_core::MessageKind::Said)
            return i;
    return messages.size();
}

}  // namespace

void fork_session(shell::RootView& view) {
    view.ensure_pane_slots();
    view.save_state();
    const std::size_t pane = view.active_pane;
    const bool builtin = pane >= view.pane_agent.size() || view.pane_agent[pane] == shell::PaneAgent::Builtin;
    if (!builtin) {
        view.new_session();
        view.save_state();
        return;
    }
    // The turn's text so far is in the conversation before the copy is taken, so what the copy leaves out is
    // the running exchange as a whole.
    view.sync_output_buffers();
    std::vector<vantorel_core::ChatMessage> older = view.older_messages;
    std::vector<vantorel_core::ChatMessage> shown = view.messages;
    const bool turn_open = view.pane_busy[pane]->load() || view.pane_was_busy[pane];
    if (turn_open) shown.resize(running_exchange_start(shown));
    // The running turn, and an approval it waits for, go on for the session they belong to.
    view.leave_turn_session(pane, shell::LeaveTurn::KeepRunning);
    view.new_session();
    view.older_messages = std::move(older);
    view.messages = std::move(shown);
    view.save_state();
}

}  // namespace vantorel::engine
