#pragma once
// "Fork session", from the command palette and from the composer's "/fork": the window's state is saved
// with the conversation left behind, a new session starts in the active pane's project, and the state is
// saved again. Unlike a new session the pane is not restarted: a command-line agent keeps its session.

namespace vantorel::shell {
class RootView;
}

namespace vantorel::engine {

void fork_session(shell::RootView& view);

}  // namespace vantorel::engine
