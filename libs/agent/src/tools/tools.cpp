/*
 * Combines tool sources: ToolBox joins two of them into one, and GuardedTools puts an approval
 * hook in front of another. A guarded call goes through approve_and_run_tool, which asks the hook
 * about shell commands and file changes and runs other tools straight away.
 */
#include "agent/tools/tools.hpp"

#include <fmt/core.h>

#include "agent/tools/approval.hpp"

namespace agent {

namespace {

std::string string_argument(const Json& arguments, const char* key) {
    if (!arguments.is_object())
        return {};
    auto found = arguments.find(key);
    if (found == arguments.end() || !found->is_string())
        return {};
    return found->get<std::string>();
}

}  // namespace

std::vector<ToolSpec> ToolBox::list_tools() {
    std::vector<ToolSpec> tools = first_.list_tools();
    std::vector<ToolSpec> more = second_.list_tools();
    tools.insert(tools.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    return tools;
}

ToolOutput ToolBox::call_tool(std::string_view name, const Json& arguments) {
    // When both sources list a name, first_ wins. A name that neither lists goes to second_, whose
    // answer is then the result.
    for (const ToolSpec& tool_spec : first_.list_tools())
        if (tool_spec.name == name)
            return first_.call_tool(name, arguments);
    return second_.call_tool(name, arguments);
}

ToolOutput GuardedTools::call_tool(std::string_view name, const Json& arguments) {
    return approve_and_run_tool(tools_, hook_, name, arguments);
}

ToolOutput approve_and_run_tool(ToolSource& tools, ApprovalHook& hook, std::string_view name,
                                const Json& arguments) {
    // Unset means that no approval is needed. An empty text still asks, so a bash call without a
    // usable command goes to the hook as well.
    std::optional<std::string> summary;
    if (name == "bash")
        summary = string_argument(arguments, "command");
    else if (name == "edit_file" || name == "write_file")
        summary = fmt::format("{}: {}", name, string_argument(arguments, "path"));
    if (!summary)
        return tools.call_tool(name, arguments);
    const ApprovalDecision decision = hook.decide(name, *summary);
    if (decision == ApprovalDecision::Allowed)
        return tools.call_tool(name, arguments);
    // The model reads the same refusal whoever gave it; the row says who did.
    ToolOutput refused = ToolOutput::failure(fmt::format("사용자가 거부함: {}", *summary));
    // What remains after Allowed, RefusedByMode and Stopped counts as the user's own refusal.
    refused.end = decision == ApprovalDecision::RefusedByMode ? vantorel_core::ToolEnd::RefusedByMode
                  : decision == ApprovalDecision::Stopped     ? vantorel_core::ToolEnd::NotRun
                                                              : vantorel_core::ToolEnd::RefusedByUser;
    return refused;
}

}  // namespace agent
