#pragma once
// The UI thread's side of the command-line agents: every update step drains the events of each pane's
// session and applies them, in arrival order, to the pane's state and conversation.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "agent/bridge/bridge_event.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::engine {

// Drains every pane's session and applies what arrived, then the end of a stop that came to its end; true
// when at least one event or stop end was applied.
bool apply_agent_event(shell::RootView& view);

// Applies one event of the pane's session.
void apply_pane_event(shell::RootView& view, std::size_t pane, const agent::BridgeEvent& event);

// The conversation line of one tool call ("🔧 Read · main.rs", "📋 Plan\n☐ …", "📝 apply_patch · a.rs"); a plan's
// heading is in the language.
std::string tool_use_line(std::string_view name, std::string_view input, vantorel_core::Language language);

// The hint a failed Codex tool result gets when it reads as a sandbox or a missing Android/Java runtime;
// `mode` is the session's permission mode (7 without a session).
std::optional<std::string> codex_runtime_hint(std::string_view output, std::uint8_t mode,
                                              vantorel_core::Language language);

}  // namespace vantorel::engine
