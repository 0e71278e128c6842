#pragma once
// The conversation as the model sees it: user and assistant messages made of text, tool calls and
// tool results. Tool results travel in user messages; the gateway client turns them into the wire's
// tool messages. The system prompt is never part of the list.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "vantorel_core/store/json_file.hpp"

namespace agent {

using Json = vantorel_core::Json;

enum class MessageRole : std::uint8_t { User = 0, Assistant = 1 };

struct TextPart {
    std::string text;
    bool operator==(const TextPart&) const = default;
};

// A tool call the model asked for; `arguments` is any JSON value (an object in practice).
struct ToolUsePart {
    std::string id;
    std::string name;
    Json arguments;
    bool operator==(const ToolUsePart&) const = default;
};

// The answer to the ToolUsePart with the same id.
struct ToolResultPart {
    std::string tool_call_id;
    std::string content;
    bool is_error = false;
    bool operator==(const ToolResultPart&) const = default;
};

using MessagePart = std::variant<TextPart, ToolUsePart, ToolResultPart>;

struct AgentMessage {
    std::vector<MessagePart> parts;
    MessageRole role = MessageRole::User;
    bool operator==(const AgentMessage&) const = default;

    static AgentMessage user_text(std::string text);
    static AgentMessage assistant_text(std::string text);
};

// The texts of the message's text parts, in order, joined without a separator.
std::string concat_text_parts(const AgentMessage& message);

// "User" or "Assistant", as transcripts name the roles.
const char* role_name(MessageRole role);

}  // namespace agent
