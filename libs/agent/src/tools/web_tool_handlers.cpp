#include "agent/tools/web_tools.hpp"
#include "tools/tool_handlers.hpp"

// The web tools work from the arguments and the turn's stop.
namespace agent::handlers {

ToolOutput web_search(BuiltinTools& tools, const Json& arguments) {
    return web_search_tool(arguments, WebToolSettings{}, tools.stop_check());
}
ToolOutput web_fetch(BuiltinTools& tools, const Json& arguments) {
    return web_fetch_tool(arguments, WebToolSettings{}, tools.stop_check());
}

}  // namespace agent::handlers
