/*
 * Adapts the two code tools to the common handler signature, handing astgrep_tool only the root
 * and stop check it needs.
 */
#include "agent/tools/code_tools.hpp"
#include "tools/tool_handlers.hpp"

namespace agent::handlers {

ToolOutput lsp(BuiltinTools& tools, const Json& arguments) { return lsp_tool(tools, arguments); }
ToolOutput astgrep(BuiltinTools& tools, const Json& arguments) { return astgrep_tool(tools.root(), arguments, tools.stop_check()); }

}  // namespace agent::handlers
