#pragma once
// The user's answer about a project's MCP servers: the question a turn or /mcp put up, taken into the
// window by the update step, and the answer the card gives back.

#include <optional>

#include "agent/mcp/mcp_consent.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// Copies the waiting questions into the window when they changed; whether they did.
bool take_mcp_questions(shell::RootView& view);
// The question about the active pane's folder, if one waits.
const agent::McpProjectServers* shown_mcp_question(const shell::RootView& view);
// Answers the shown question: remembered for that folder and these programs, the card taken down.
void answer_mcp_question(shell::RootView& view, bool allow);

}  // namespace vantorel::handlers
