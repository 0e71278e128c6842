#pragma once
// The sidebar's section of command-line agent sessions: the Claude or Codex sessions stored for the active
// pane's folder, shown while that pane runs one of the two agents, each row with its pin and archive
// buttons and a marker for a running or unread session.

#include <optional>
#include <string_view>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/cli/cli_session_list.hpp"

namespace vantorel::sidebar {

// The marker of a listed session: "⟳" while a pane showing it runs a turn, else "●" while it is unread,
// else empty.
std::string_view cli_session_marker(const shell::RootView& view, const std::string& id);

// The row of one listed session.
platform::ui::Div render_cli_sessions(const shell::RootView& view, vantorel_core::CliSessionListItem entry,
                                      const handlers::RootContext& cx);

// The whole section (title, then the rows of the active pane's agent or the empty line); none unless the
// active pane runs a command-line agent.
std::optional<platform::ui::Div> render_cli_section(const shell::RootView& view, const handlers::RootContext& cx);

}  // namespace vantorel::sidebar
