#pragma once
// The six workspace tools (kanban board and calendar) as a tool source, over a shared in-memory store:
// served to outside agents by the MCP server mode and offered to the built-in agent.

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "vantorel_core/planner/workspace_store.hpp"
#include "vantorel_core/protocol/tool_source.hpp"

namespace vantorel_core {

// A store shared between its users; whoever reads or changes it holds `mutex`.
struct SharedWorkspace {
    std::mutex mutex;
    WorkspaceStore store;
};

Json integer_param(std::string_view description);
Json string_param_2(std::string_view description);

// The six tool specs in their fixed order.
std::vector<ToolSpec> workspace_tools();
// Runs one tool on the store (the caller holds the store's mutex).
ToolOutput workspace_tool_call(WorkspaceStore& store, std::string_view name, const Json& arguments);

class WorkspaceToolSource final : public ToolSource {
public:
    explicit WorkspaceToolSource(std::shared_ptr<SharedWorkspace> workspace) : workspace_(std::move(workspace)) {}

    std::vector<ToolSpec> list_tools() override { return workspace_tools(); }
    // Takes the store's mutex for the whole call.
    ToolOutput call_tool(std::string_view name, const Json& arguments) override;

private:
    std::shared_ptr<SharedWorkspace> workspace_;
};

}  // namespace vantorel_core
