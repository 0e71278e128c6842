#pragma once
// The one send operation of a main window: the composer's text (and attachments) go to the active pane,
// queued while its turn runs, as a new built-in turn on a worker thread, or to its command-line agent.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "agent/conversation/messages.hpp"
#include "vantorel_core/store/chat_records.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::engine {

// The built-in agent's history of visible messages (`model_history`): the last compaction's summary and the
// messages from those it kept on, assistant texts without their thinking spans, suggestion blocks and turn
// notes; notices and messages left blank are skipped.
std::vector<agent::AgentMessage> history_from_entries(std::span<const vantorel_core::ChatMessage> messages);

// The history the model gets for the active pane's conversation when the pane holds none: its older
// messages and its visible ones, as `history_from_entries` gives them.
std::vector<agent::AgentMessage> active_conversation_history(const shell::RootView& view);

// Whether the pane can send to the built-in agent: only a pane with a folder of its own, whose
// conversation is stored under that folder's project.
bool pane_can_send(const shell::RootView& view, std::size_t pane);

// Adds the chips of `more` that `chips` does not hold yet, behind them, in their order.
void add_file_chips(std::vector<std::string>& chips, std::vector<std::string> more);

// The image files among `chips` as a command-line agent in `pane` is handed them: absolute paths, against
// the pane's folder.
std::vector<std::string> pane_image_paths(const shell::RootView& view, std::size_t pane,
                                          const std::vector<std::string>& chips);

// Sends the composer to the active pane. Runs on the UI thread and starts at most one thread.
void submit_prompt(shell::RootView& view);
// The same for a built-in pane, with the token that a refresh on a worker brought for this send.
void submit_prompt_with_token(shell::RootView& view, std::string token);

}  // namespace vantorel::engine
