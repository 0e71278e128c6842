#pragma once
// The one-line label of a tool call shown in the pane and in compaction transcripts, and the answer to
// planning and to-do tools that models call although none is offered.

#include <string>
#include <string_view>
#include <vector>

#include "agent/tools/tools.hpp"

namespace agent {

// "bash(ls)", "read_file(src/a.rs)", a plan summary, or the name alone.
std::string tool_call_label(std::string_view name, const Json& arguments);

// True for exactly "plan", "Plan", "todo_add", "TodoRead", "todo_list", "TodoWrite", "exit_plan",
// "todo_update", "todo_remove", "update_plan".
bool is_plan_todo_tool(std::string_view name);
// The item texts of a planning call, line feeds turned into blanks, blank items dropped.
std::vector<std::string> plan_items(const Json& arguments);
ToolOutput plan_todo_reply(std::string_view name, const Json& arguments);

}  // namespace agent
