// A pane that is about to show something else lets go of its turn here, and a pane that opens a session
// whose turn went on without it takes the turn back. A turn's text, its history hand-back and its saves all
// go through the slots it was started with, so giving the pane fresh slots is what binds the old turn to its
// own session.

#include <algorithm>
#include <mutex>
#include <utility>

#include "agent/bridge/cli_session.hpp"
#include "relay_node/session_renames.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::shell {

namespace {

bool is_builtin(const RootView& view, std::size_t pane) {
    return pane >= view.pane_agent.size() || view.pane_agent[pane] == PaneAgent::Builtin;
}

// The pane's visible messages and its older ones: the window's own for the active pane.
std::vector<vantorel_core::ChatMessage>& shown_messages(RootView& view, std::size_t pane) {
    return pane == view.active_pane ? view.messages : view.pane_messages[pane];
}
std::vector<vantorel_core::ChatMessage>& shown_older(RootView& view, std::size_t pane) {
    return pane == view.active_pane ? view.older_messages : view.pane_older_messages[pane];
}

// The stop note closes the turn's answer the way the worker closes a stopped turn.
void add_stop_note(RootView& view, std::size_t pane) {
    std::vector<vantorel_core::ChatMessage>& messages = shown_messages(view, pane);
    if (messages.empty() || messages.back().role != vantorel_core::ChatRole::Assistant)
        messages.push_back({vantorel_core::ChatRole::Assistant, std::string()});
    messages.back().text += "\n" + std::string(vantorel_core::i18n_lookup(view.language, "turn.stopped")) + "\n";
}

// The label of the conversation `pane` shows: the active pane's is the window's own.
std::string_view shown_label(const RootView& view, std::size_t pane) {
    if (pane == view.active_pane) return view.session_label;
    return pane < view.pane_session_labels.size() ? std::string_view(view.pane_session_labels[pane]) : std::string_view();
}

}  // namespace

std::optional<std::size_t> RootView::pane_showing_session(std::string_view project, std::string_view label) const {
    if (label.empty()) return std::nullopt;
    for (std::size_t pane = 0; pane < pane_count(); ++pane) {
        if (!is_builtin(*this, pane)) continue;
        if (shown_label(*this, pane) == label && pane_project(pane) == project) return pane;
    }
    return std::nullopt;
}

std::optional<std::size_t> RootView::pane_of_relay_session(std::string_view id) const {
    for (const std::string& wanted : relay_session_ids_along(id)) {
        for (std::size_t pane = 0; pane < pane_count(); ++pane) {
            const std::optional<std::string> project = pane_project(pane);
            if (!is_builtin(*this, pane) || !project) continue;
            if (vantorel_core::session_file_stem(*project, shown_label(*this, pane)) == wanted) return pane;
        }
    }
    return std::nullopt;
}

void RootView::note_session_renamed(const std::string& project, const std::string& old_label,
                                    const std::string& new_label) {
    if (old_label == new_label) return;
    note_relay_session_renamed(vantorel_core::session_file_stem(project, old_label),
                               vantorel_core::session_file_stem(project, new_label));
}

void RootView::leave_turn_session(std::size_t pane, LeaveTurn how) {
    ensure_pane_slots();
    if (pane >= pane_count()) return;
    // The queued message goes back into the pane's draft: sent later, it would start what the pane shows next
    // with the old session's text.
    return_queued_to_draft(pane);

    if (!is_builtin(*this, pane)) {
        if (pane < pane_cli.size() && pane_cli[pane] && pane_cli[pane]->turn_open()) {
            close_cli_requests(pane, CliRequestsEnd::Stopped);
            pane_cli[pane]->interrupt();
            pane_cli_interrupted[pane] = true;
        }
    } else if (pane_busy[pane]->load() || pane_was_busy[pane]) {
        const bool running = pane_busy[pane]->load();
        // A stop first, so the worker writes nothing more; then the turn's text so far into the pane.
        if (how == LeaveTurn::Stop) pane_cancel[pane]->store(true);
        sync_output_buffers();
        const std::optional<std::string> project = pane_project(pane);
        if (running && how == LeaveTurn::Stop) {
            add_stop_note(*this, pane);
        } else if (running && project && pane_turn_origin[pane]) {
            detached_turns.push_back(DetachedTurn{.origin = *pane_turn_origin[pane],
                                                  .older = shown_older(*this, pane),
                                                  .messages = shown_messages(*this, pane),
                                                  .busy = pane_busy[pane],
                                                  .cancel = pane_cancel[pane],
                                                  .output = pane_output[pane],
                                                  .history = pane_history[pane],
                                                  .history_version = pane_history_version[pane]});
        }
        pane_busy[pane] = std::make_shared<std::atomic<bool>>(false);
        pane_cancel[pane] = std::make_shared<std::atomic<bool>>(false);
        pane_output[pane] = std::make_shared<agent::PaneOutput>();
        pane_was_busy[pane] = false;
        save_state();
    }
    pane_turn_origin[pane].reset();
    // What the pane shows next starts from an empty history for the model; a hand-back of the old turn
    // lands in the history it took along.
    pane_history[pane] = std::make_shared<agent::PaneHistory>();
    pane_history_version[pane] = std::make_shared<std::atomic<std::uint64_t>>(0);
}

void RootView::let_go_of_session(std::string_view project, std::string_view label) {
    ensure_pane_slots();
    std::erase_if(detached_turns, [&](const DetachedTurn& turn) {
        if (turn.origin.project != project || turn.origin.session != label) return false;
        if (turn.cancel) turn.cancel->store(true);
        return true;
    });
    while (const std::optional<std::size_t> pane = pane_showing_session(project, label)) {
        leave_turn_session(*pane, LeaveTurn::Stop);
        shown_messages(*this, *pane).clear();
        shown_older(*this, *pane).clear();
        if (*pane == active_pane) {
            session_label.clear();
        } else {
            pane_session_labels[*pane].clear();
        }
    }
}

bool RootView::resume_detached_turn(const TurnOrigin& origin) {
    auto found = std::find_if(detached_turns.begin(), detached_turns.end(),
                              [&](const DetachedTurn& turn) { return turn.origin == origin; });
    if (found == detached_turns.end()) return false;
    ensure_pane_slots();
    const std::size_t pane = active_pane;
    DetachedTurn turn = std::move(*found);
    detached_turns.erase(found);
    older_messages = std::move(turn.older);
    messages = std::move(turn.messages);
    pane_busy[pane] = std::move(turn.busy);
    pane_cancel[pane] = std::move(turn.cancel);
    pane_output[pane] = std::move(turn.output);
    pane_history[pane] = std::move(turn.history);
    pane_history_version[pane] = std::move(turn.history_version);
    pane_turn_origin[pane] = std::move(turn.origin);
    // Counted as running, so the update loop takes its last text and ends it in this pane, even when it
    // ended while detached.
    pane_was_busy[pane] = true;
    return true;
}

}  // namespace vantorel::shell
