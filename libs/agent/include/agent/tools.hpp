#pragma once
// The tools offered to the model and the one interface every tool call is routed through. Built-in,
// workspace and MCP tools are all ToolSources; a ToolBox chains two sources, GuardedTools puts the
// approval step in front of the state-changing ones.

#include <string>
#include <string_view>
#include <vector>

#include "agent/messages.hpp"

namespace agent {

class ApprovalHook;

// A tool as the model is offered it; `parameters` is a JSON-Schema object.
struct ToolSpec {
    std::string name;
    std::string description;
    Json parameters;
    bool operator==(const ToolSpec&) const = default;
};

// The result of one tool call of any source. Failures are reported here, never raised.
struct ToolOutput {
    std::string text;
    bool is_error = false;
    bool operator==(const ToolOutput&) const = default;

    static ToolOutput success(std::string text) { return {std::move(text), false}; }
    static ToolOutput failure(std::string text) { return {std::move(text), true}; }
};

class ToolSource {
public:
    virtual ~ToolSource() = default;
    virtual std::vector<ToolSpec> list_tools() = 0;
    virtual ToolOutput call_tool(std::string_view name, const Json& arguments) = 0;
};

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
