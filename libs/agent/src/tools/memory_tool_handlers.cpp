/*
 * Adapts the memory tools to the handler signature, taking the root and stop check from `tools`
 * and filling in the system lock clock or default recall settings.
 */
#include "agent/tools/memory_tools.hpp"
#include "tools/tool_handlers.hpp"

namespace agent::handlers {

ToolOutput remember(BuiltinTools& tools, const Json& arguments) { return remember_tool(tools.root(), arguments, vantorel_core::system_lock_clock(), tools.stop_check());
}
ToolOutput recall(BuiltinTools& tools, const Json& arguments) { return recall_tool(tools.root(), arguments, RecallSettings{}, tools.stop_check());
}

}  // namespace agent::handlers
