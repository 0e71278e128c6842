#pragma once
// Conversions between the visible transcript and the agent engine: the model's history without its own
// reasoning, and short transcript lines for plan and patch tool calls of the command-line agents.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agent/conversation/messages.hpp"
#include "vantorel_core/store/chat_records.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace vantorel::conversation {

// The built-in agent's history of a pane's visible messages: assistant texts lose their thinking spans, their
// last suggestion block and their trailing white space; messages blank after that are left out. Each result
// has one text part and the role of its source message.
std::vector<agent::AgentMessage> strip_think_blocks(std::span<const vantorel_core::ChatMessage> messages);

// One line per step of a plan or to-do call ("☑", "▸" or "☐", a space, the step text). `steps` is the
// steps array of the call's input; any other value gives no line.
std::vector<std::string> plan_steps_text(const vantorel_core::Json& steps);

// The base names of the files a patch updates, adds, deletes or moves to, in line order.
std::vector<std::string> patch_file_list(std::string_view patch);

}  // namespace vantorel::conversation
