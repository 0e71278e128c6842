#pragma once
// The worker thread of one built-in turn: runs the turn behind a crash guard, hands the conversation back
// to the pane, reports a failure in the pane's language, clears the busy flag and announces the end.

#include "agent/turn/jobs.hpp"
#include "agent/turn/turn_services.hpp"

namespace agent {

// Thread body; uses the installed services.
void run_agent_worker(WorkerJob job);
void run_agent_worker(WorkerJob job, const TurnServices& services);

// Runs the worker on a detached thread; the caller raised the live-worker count. When no thread can be
// made, the pane's busy flag is cleared and the count lowered again.
void spawn_agent_worker(WorkerJob job);

}  // namespace agent
