#pragma once
// What one turn of the built-in agent is handed when it moves from the UI thread to its worker, and
// the per-pane slots that the worker shares with the UI. The UI keeps its own handles on the same
// slots; nothing comes back by return value. No code path holds two of the slots' locks at once.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "agent/conversation/messages.hpp"
#include "agent/tools/approval.hpp"

namespace relay {
struct RelayEventBus;  // the relay's event broadcast, present while the relay node runs
}
namespace vantorel_core {
struct SharedWorkspace;  // the window's workspace planner store behind its mutex
}

namespace agent {

class McpServerSet;  // the started MCP servers of a project
class McpConsent;    // the user's answers about projects' MCP servers

// The pane's output buffer: everything a turn writes for the pane to show, and the summary a completed
// compaction leaves for the pane to store with its conversation.
struct PaneOutput {
    std::mutex mutex;
    std::string text;
    std::optional<std::string> compaction_summary;
};

// The pane's conversation as sent to the gateway.
struct PaneHistory {
    std::mutex mutex;
    std::vector<AgentMessage> messages;
};

// The pane's started MCP servers; empty until a turn finds servers configured.
// Held by the turn that starts the servers for as long as that takes; a turn waiting for it takes it
// through the stoppable lock wait.
struct McpSlot {
    std::timed_mutex mutex;
    std::shared_ptr<McpServerSet> servers;
};

using SharedFlag = std::shared_ptr<std::atomic<bool>>;

struct AgentJob {
    std::string role;   // "flow", "logic" or "architect"
    std::string token;  // gateway access token; empty when no account is stored
    std::filesystem::path project_root;
    std::vector<std::string> attachments;  // as the user gave them, relative to the root or absolute
    std::string project_overview;          // ends with "</project-tree>"
    // The "<git-status>" block; none: the turn reads it itself, stopping git with the turn.
    std::optional<std::string> git_summary;
    std::string session_key;
    std::shared_ptr<vantorel_core::SharedWorkspace> workspace;
    std::shared_ptr<McpSlot> mcp_slot;
    PaneApproval approval;
    SharedFlag cancel;
    std::shared_ptr<PaneOutput> output;
    std::uint32_t max_steps = 100;  // 100 for "flow", 200 for "logic", 400 for "architect"
    std::shared_ptr<relay::RelayEventBus> relay_events;  // none while the relay is off
    std::uint8_t language = 0;                           // UI language index
    // Whom the project's MCP servers are asked about; none: they never start.
    std::shared_ptr<McpConsent> mcp_consent;
};

// The job as the worker thread owns it.
struct WorkerJob {
    AgentJob job;
    // The turn's working copy, already holding the new user message and trimmed.
    std::vector<AgentMessage> history;
    std::shared_ptr<PaneHistory> pane_history;
    // Bumped whenever a worker stores a history, so a worker can see that the pane's history was
    // replaced while it ran (compaction, a new session).
    std::shared_ptr<std::atomic<std::uint64_t>> history_version;
    std::uint64_t version_at_submit = 0;
    std::size_t history_base = 0;  // index of this turn's user message in `history`
    SharedFlag busy;
    std::size_t pane_index = 0;
    bool sound = false;
    bool notifications = false;
};

}  // namespace agent
