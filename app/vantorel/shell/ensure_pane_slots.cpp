/*
 * Brings the window's per-pane lists up to the number of panes, so that one pane index is valid in
 * each list handled here. Lists only grow: existing entries keep their values, and a second call
 * with the same pane count changes nothing. It has to run after pane_roots gains an entry and
 * before the new index is used in these lists. Growing may reallocate, so references into them
 * taken earlier can dangle.
 */
#include <algorithm>

#include "state/root_view.hpp"

namespace vantorel::shell {

namespace {

// Appends entries made by `make` until the list holds `target`; each call makes a fresh value, so no two
// panes ever share one slot.
template <class T, class Make>
void grow(std::vector<T>& list, std::size_t target, Make make) {
    while (list.size() < target) list.push_back(make());
}

template <class T>
void grow_default(std::vector<T>& list, std::size_t target) {
    grow(list, target, [] { return T{}; });
}

}  // namespace

void RootView::ensure_pane_slots() {
    // One slot exists even without a pane root: 0 roots give a target of 1, while 3 roots give 3,
    // and a list of 1 then gains two entries.
    const std::size_t target = std::max<std::size_t>(pane_roots.size(), 1);
    // The list holds a pointer because an atomic cannot be moved when the vector grows; whoever
    // shares the pointer keeps seeing the same flag.
    grow(pane_busy, target, [] { return std::make_shared<std::atomic<bool>>(false); });
    grow(pane_cancel, target, [] { return std::make_shared<std::atomic<bool>>(false); });
    grow(pane_output, target, [] { return std::make_shared<agent::PaneOutput>(); });
    grow(pane_history, target, [] { return std::make_shared<agent::PaneHistory>(); });
    grow(pane_history_version, target, [] { return std::make_shared<std::atomic<std::uint64_t>>(0); });
    grow_default(pane_turn_origin, target);
    grow(pane_mcp_slot, target, [] { return std::make_shared<agent::McpSlot>(); });
    grow_default(queued_text, target);
    grow_default(queued_files, target);
    grow(pane_agent, target, [] { return PaneAgent::Builtin; });
    grow_default(pane_agent_kept, target);
    grow(pane_model_mode, target, [] { return vantorel_core::AgentRole::Flow; });
    grow(pane_cli, target, [] { return std::unique_ptr<agent::CliSession>(); });
    grow_default(pane_slash_commands, target);
    grow_default(pane_cli_session, target);
    grow(pane_cli_interrupted, target, [] { return false; });
    grow_default(pane_tool_cards, target);
    grow_default(pane_cli_mode_pending, target);
    grow_default(pane_permission, target);
    grow_default(pane_permission_options, target);
    grow_default(pane_question, target);
    grow_default(pane_question_queue, target);
    grow_default(pane_question_answers, target);
    grow(pane_compacting, target, [] { return false; });
    grow_default(pane_drafts, target);
    grow_default(pane_draft_files, target);
    grow_default(pane_messages, target);
    grow_default(pane_older_messages, target);
    grow_default(pane_session_labels, target);
    grow(pane_was_busy, target, [] { return false; });
    grow(pane_list_state, target, [] {
        return platform::ui::ListState(0, platform::ui::ListAlignment::Bottom, kPaneListOverdraw);
    });
    // A new pane starts at -1, where grow_default would give 0.
    grow(pane_list_fingerprint, target, [] { return std::int64_t{-1}; });
}

}  // namespace vantorel::shell
