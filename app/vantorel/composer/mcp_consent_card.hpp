#pragma once
// The question about a project's MCP servers, above the composer: each server with the program as it will
// be started, its arguments and its environment entries, drawn so that nothing in them hides or reorders
// what runs, the folder they start in, and the buttons "mcp-allow" and "mcp-deny".

#include <optional>
#include <string>

#include "agent/mcp/mcp_consent.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::composer {

// The card while a question about the active pane's folder waits; none otherwise. It takes at most half of
// the window's height: the list of servers scrolls, the folder they start in and the buttons stay in view.
std::optional<platform::ui::Div> render_mcp_consent_card(const shell::RootView& view, const platform::ui::Window& window,
                                                         const handlers::RootContext& cx);

// One server as the card shows it: "• name", "$ program args…" (an argument with blanks or quotes in single
// quotes) and one "KEY=value" line per environment entry.
std::string mcp_launch_text(const agent::McpLaunch& launch, vantorel_core::Language language);

}  // namespace vantorel::composer
