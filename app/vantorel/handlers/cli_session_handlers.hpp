#pragma once
// What the rows of the sidebar's command-line session section do: open a session in the active pane, pin
// it to the top of the list, or archive it out of the list. They act on session ids, never on list
// positions, so a list rebuilt since the frame cannot make them act on another session.

#include <string>

#include "listeners/listener_frame.hpp"
#include "vantorel_core/cli/cli_session_list.hpp"

namespace vantorel::handlers {

// Shows the session's transcript in the active pane (kept as it was when the file cannot be read or holds
// no message), binds the pane to the session and moves it to the session's agent, resuming it.
void open_cli_session(RootView& view, const vantorel_core::CliSessionListItem& entry);
// Pins or unpins the session; saved, then the list is rebuilt.
void toggle_cli_session_pin(RootView& view, const std::string& id);
// Archives the session; saved, then the list is rebuilt without it.
void archive_cli_session(RootView& view, const std::string& id);

}  // namespace vantorel::handlers
