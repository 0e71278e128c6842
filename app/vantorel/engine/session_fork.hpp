#pragma once
// "Fork session", from the command palette and from the composer's "/fork": the window's state is saved
// with the conversation left behind, a new session starts in the active pane's project, and the state is
// saved again. On a built-in pane the new session is a copy of the conversation (its older messages and its
// last compaction's summary included), which is then all the model is given; a turn running at the fork,
// and an approval it waits for, stay with the session they started in and finish there. A command-line pane
// is not restarted: its agent keeps its session.

namespace vantorel::shell {
class RootView;
}

namespace vantorel::engine {

void fork_session(shell::RootView& view);

}  // namespace vantorel::engine
