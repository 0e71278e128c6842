#pragma once
// One user turn of the built-in agent: the system prompt, the attachments, then the loop of gateway calls
// and the tool calls they ask for, until the model answers, the step limit is reached or the user stops.
// Everything the pane shows goes through the turn's output sink; the conversation grows in place.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "agent/turn/jobs.hpp"
#include "agent/turn/turn_services.hpp"
#include "base/result.hpp"

namespace agent {

// Runs the turn on `history`, whose last message is the user's new one. An error is a gateway or client
// failure; its text is what the worker reports. A stop or the step limit is a success.
vantorel_core::Status run_agent_turn(AgentJob job, std::vector<AgentMessage>& history,
                                     const TurnServices& services);

// The text every unanswered tool call gets when a turn ends before running it.
inline constexpr std::string_view kNotRunText = "중단됨 — 실행되지 않음";

// The result of a tool call whose argument text was not valid JSON: the call is not run.
inline constexpr std::string_view kUnreadableArgumentsText =
    "인자가 올바른 JSON이 아닙니다 — 실행하지 않았습니다. 인자를 올바른 JSON 객체로 다시 보내세요.";

// When the last message is an assistant message with tool calls, appends a user message answering each
// of them with the not-run error, so the next request is valid for the gateway.
void answer_unanswered_tool_calls(std::vector<AgentMessage>& history);

// The parts of the system prompt, in the order the turn builds them.
struct PromptParts {
    std::string project_overview;  // ends with "</project-tree>" when not empty
    std::string git_summary;
    std::string memory_section;  // empty: none
    std::string language_name;
    std::string date_text;
};
std::string build_system_prompt(const PromptParts& parts);
std::string_view fixed_instructions();

// The memory section of the prompt from the file's text, empty when the trimmed text is.
std::string memory_section(std::string_view memory_file_text);
// The attachments text appended to the user's message, empty without attachments.
std::string attachments_text(const std::filesystem::path& project_root,
                             const std::vector<std::string>& paths);
// "English", "Korean", ... for a UI language index; English out of range.
std::string_view reply_language_name(std::uint8_t language);
// "2026-12-15(화요일)" for a date.
std::string date_text(int year, unsigned month, unsigned day, unsigned weekday_from_monday);
// The local date of a time in milliseconds since the Unix epoch, as date_text.
std::string local_date_text(std::int64_t now_millis);

}  // namespace agent
