#pragma once
// What the Claude agent asks of the user and the input lines that carry the answers back: permission
// answers to its "can_use_tool" control requests, and answers to its AskUserQuestion tool calls.
// Every line is one compact JSON object followed by a line feed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/bridge/bridge_event.hpp"
#include "agent/bridge/json_text.hpp"

namespace agent {

// Allows a request; `tool_input` goes back unchanged as the tool's "updatedInput".
std::string claude_allow_response(std::string_view request_id, const Json& tool_input);
// Allows a request with the tool input exactly as the agent sent it (the request's `input_json`, never
// the cut display preview); JSON null when the request carried no input.
std::string claude_allow_response(const BridgeEvent::PermissionRequest& request);
std::string claude_deny_response(std::string_view request_id);

// Reads an AskUserQuestion tool_use block into a question set; none when the block has no id, no
// questions array or no usable question (the call is then shown as a plain tool use).
std::optional<BridgeEvent::Question> parse_ask_user_question(const Json& tool_use_block);

// The answer text for the agent: each question with the labels chosen for it (`chosen[i]` for question
// i; a missing or blank list reads "Unanswered").
std::string format_question_answers(const std::vector<AskQuestion>& questions,
                                    const std::vector<std::vector<std::string>>& chosen);

// The text sent, flagged as an error, when the user dismisses a question card.
inline constexpr std::string_view kQuestionDismissedAnswer = "The user dismissed this question.";

enum class ToolResultKind { Success, Error };

// A user message holding one tool result: the answer to the AskUserQuestion call `tool_use_id`.
std::string build_question_answer_line(std::string_view tool_use_id, std::string_view answer,
                                       ToolResultKind kind);

}  // namespace agent
