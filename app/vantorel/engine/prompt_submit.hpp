#pragma once
// The one send operation of a main window: the composer's text (and attachments) go to the active pane,
// queued while its turn runs, as a new built-in turn on a worker thread, or to its command-line agent.

#include <span>
#include <vector>

#include "agent/conversation/messages.hpp"
#include "vantorel_core/store/chat_records.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::engine {

// The built-in agent's history of visible messages: assistant texts without their thinking spans and
// suggestion blocks; messages left blank are skipped.
std::vector<agent::AgentMessage> history_from_entries(std::span<const vantorel_core::ChatMessage> messages);

// Sends the composer to the active pane. Runs on the UI thread and starts at most one thread.
void submit_prompt(shell::RootView& view);

}  // namespace vantorel::engine
