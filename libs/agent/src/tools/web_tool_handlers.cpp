#include "agent/tools/web_tools.hpp"
#include "tools/tool_handlers.hpp"

// The web tools work from the arguments alone.
namespace agent::handlers {

ToolOutput web_search(BuiltinTools&, const Json& arguments) { return web_search_tool(arguments); }
ToolOutput web_fetch(BuiltinTools&, const Json& arguments) { return web_fetch_tool(arguments); }

}  // namespace agent::handlers
