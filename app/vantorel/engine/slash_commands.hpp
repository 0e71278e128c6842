#pragma once
// The application's part of the composer's own slash commands: the new session of "new", the save after
// "clear", the project's MCP servers for "mcp", a background compaction of the pane's conversation for
// "compact", and the fork of "fork" (as the palette forks). None of them is ever sent to the model.

#include <filesystem>
#include <string>
#include <vector>

#include "agent/mcp/mcp_client.hpp"
#include "agent/mcp/mcp_consent.hpp"
#include "platform/ui/backend.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::engine {

// The "mcp" answer for the configured servers (none: the text that tells how to add one).
std::string mcp_servers_text(const std::vector<agent::McpServerConfig>& servers, vantorel_core::Language language);

// The "mcp" answer for a file that is there but cannot be used: the file and why.
std::string mcp_unusable_text(const std::filesystem::path& file, const agent::McpConfigProblem& problem,
                              vantorel_core::Language language);

// Runs the slash command picked in the composer's popover; "new" starts the session as the pane's button
// does (`now` is the window clock's time).
void run_slash_command(shell::RootView& view, platform::ui::Instant now);

// The composer's send: in a built-in agent pane a text that is one command word ("/fork", blanks around
// it allowed) runs that command instead of going to the model; anything else is sent (`submit_prompt`).
void send_composer(shell::RootView& view, platform::ui::Instant now);
// The composer's Send now (Ctrl+Enter and the send-now buttons): a command word runs its command as in
// `send_composer`; anything else goes out at once, a running turn stopped first (`RootView::send_now`).
void send_composer_now(shell::RootView& view, platform::ui::Instant now);

// The compaction of the active pane, with the token that a refresh on a worker brought for it.
void start_compaction_with_token(shell::RootView& view, std::string token);

// Puts the "mcp" answers read on their workers into the conversations of the panes they were asked in;
// whether one came.
bool take_mcp_listings(shell::RootView& view);

}  // namespace vantorel::engine
