/*
 * Turns a tool name into a call of the matching handler, through a fixed table that pairs each
 * name with a function pointer. BuiltinTools::call_tool passes itself to execute_tool, so a
 * handler gets the same object the call came in on, and a name without a row ends in
 * unknown_tool_result.
 */
#include "agent/tools/tool_executor.hpp"

#include <array>

#include <fmt/core.h>

#include "agent/tools/tool_catalog.hpp"
#include "tools/tool_handlers.hpp"

namespace agent {

namespace {

using Handler = ToolOutput (*)(BuiltinTools&, const Json&);

struct Route {
    std::string_view name;
    Handler handler;
};

// In catalog order.
constexpr std::array<Route, kBuiltinToolCount> kRoutes = {{
    {"read_file", handlers::read_file},   {"write_file", handlers::write_file}, {"edit_file", handlers::edit_file},
    {"list_dir", handlers::list_dir},     {"bash", handlers::bash},             {"grep", handlers::grep},
    {"glob", handlers::glob},             {"web_search", handlers::web_search}, {"web_fetch", handlers::web_fetch},
    {"remember", handlers::remember},     {"recall", handlers::recall},         {"lsp", handlers::lsp},
    {"astgrep", handlers::astgrep},
}};

}  // namespace

ToolOutput execute_tool(BuiltinTools& tools, std::string_view name, const Json& arguments) {
    // The match is exact and case-sensitive: "Bash" does not reach the "bash" row and falls
    // through to the failure below.
    for (const Route& route : kRoutes)
        if (route.name.size() == name.size() && route.name == name) return route.handler(tools, arguments);
    return unknown_tool_result(name);
}

ToolOutput unknown_tool_result(std::string_view name) { return ToolOutput::failure(fmt::format("알 수 없는 툴: {}", name)); }

std::vector<ToolSpec> BuiltinTools::list_tools() { return builtin_tool_specs(); }

ToolOutput BuiltinTools::call_tool(std::string_view name, const Json& arguments) {
    return execute_tool(*this, name, arguments);
}

}  // namespace agent
