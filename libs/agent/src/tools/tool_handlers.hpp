#pragma once
// One handler per catalog name, each in the file of its tool (or a small file that hands the call to
// the tool's own entry point). A new built-in tool adds its handler here and a route in the executor.

#include "agent/tools/tool_executor.hpp"

namespace agent::handlers {

ToolOutput read_file(BuiltinTools& tools, const Json& arguments);   // file_tools.cpp
ToolOutput write_file(BuiltinTools& tools, const Json& arguments);  // file_tools.cpp
ToolOutput list_dir(BuiltinTools& tools, const Json& arguments);    // file_tools.cpp
ToolOutput edit_file(BuiltinTools& tools, const Json& arguments);   // edit_tool.cpp
ToolOutput bash(BuiltinTools& tools, const Json& arguments);        // shell_tool.cpp
ToolOutput grep(BuiltinTools& tools, const Json& arguments);        // grep_tool.cpp
ToolOutput glob(BuiltinTools& tools, const Json& arguments);        // glob_tool.cpp
ToolOutput web_search(BuiltinTools& tools, const Json& arguments);  // web_tool_handlers.cpp
ToolOutput web_fetch(BuiltinTools& tools, const Json& arguments);   // web_tool_handlers.cpp
ToolOutput remember(BuiltinTools& tools, const Json& arguments);    // memory_tool_handlers.cpp
ToolOutput recall(BuiltinTools& tools, const Json& arguments);      // memory_tool_handlers.cpp
ToolOutput lsp(BuiltinTools& tools, const Json& arguments);         // code_tool_handlers.cpp
ToolOutput astgrep(BuiltinTools& tools, const Json& arguments);     // code_tool_handlers.cpp

}  // namespace agent::handlers
