#pragma once
// The tools offered to the model and the one interface every tool call is routed through. Built-in,
// workspace and MCP tools are all ToolSources; a ToolBox chains two sources, GuardedTools puts the
// approval step in front of the state-changing ones.

#include <string>
#include <string_view>
#include <vector>

#include "agent/conversation/messages.hpp"
#include "vantorel_core/protocol/tool_source.hpp"

namespace agent {

class ApprovalHook;

// The records and the interface are shared with the MCP server mode, which lives in the core library.
using vantorel_core::ToolOutput;
using vantorel_core::ToolSource;
using vantorel_core::ToolSpec;

// Two sources as one: the first source's tools, then the second's. A name the first source lists is
// served by it; every other name goes to the second source, which gives its own answer for names it
// does not know. Both sources are borrowed and must outlive the box.
class ToolBox : public ToolSource {
public:
    ToolBox(ToolSource& first, ToolSource& second) : first_(first), second_(second) {}
    std::vector<ToolSpec> list_tools() override;
    ToolOutput call_tool(std::string_view name, const Json& arguments) override;

private:
    ToolSource& first_;
    ToolSource& second_;
};

// A source whose calls of "bash", "edit_file" and "write_file" first ask the hook.
class GuardedTools : public ToolSource {
public:
    GuardedTools(ToolSource& tools, ApprovalHook& hook) : tools_(tools), hook_(hook) {}
    std::vector<ToolSpec> list_tools() override { return tools_.list_tools(); }
    ToolOutput call_tool(std::string_view name, const Json& arguments) override;

private:
    ToolSource& tools_;
    ApprovalHook& hook_;
};

// Asks the hook before the guarded tools (summary: the command, or "<tool>: <path>") and runs the call
// unless it was refused; a refusal is the error result "사용자가 거부함: <summary>".
ToolOutput approve_and_run_tool(ToolSource& tools, ApprovalHook& hook, std::string_view name,
                                const Json& arguments);

}  // namespace agent
