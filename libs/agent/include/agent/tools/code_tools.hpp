#pragma once
#include <functional>
// The code-intelligence tools: lsp (language-server queries through the turn's servers) and astgrep
// (structural search over the project's source files of one language).

#include <chrono>

#include "agent/tools/tool_executor.hpp"

namespace agent {

// Waits of the language servers a turn starts; tests shorten them.
struct LspToolSettings {
    std::chrono::milliseconds request_timeout{30'000};
    std::chrono::milliseconds did_open_pause{300};
};

ToolOutput lsp_tool(BuiltinTools& tools, const Json& arguments, const LspToolSettings& settings = {});
// The structural search; `stop` is asked before each file, and a stopped search answers kStoppedCallText.
ToolOutput astgrep_tool(const std::filesystem::path& root, const Json& arguments,
                        const std::function<bool()>& stop = {});

}  // namespace agent
