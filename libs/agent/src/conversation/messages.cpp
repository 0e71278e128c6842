/*
 * Builds messages of a single text part and reads a message's text and role name back.
 */
#include "agent/conversation/messages.hpp"

namespace agent {

AgentMessage AgentMessage::user_text(std::string text) {
    return AgentMessage{{TextPart{std::move(text)}}, MessageRole::User};
}

AgentMessage AgentMessage::assistant_text(std::string text) {
    return AgentMessage{{TextPart{std::move(text)}}, MessageRole::Assistant};
}

std::string concat_text_parts(const AgentMessage& message) {
    std::string text;
    // Parts that are not text are skipped, and texts are joined without a separator: "ab" and "c"
    // give "abc".
    for (const MessagePart& part : message.parts)
        if (const auto* piece = std::get_if<TextPart>(&part))
            text += piece->text;
    return text;
}

const char* role_name(MessageRole role) {
    return role == MessageRole::User ? "User" : "Assistant";
}

}  // namespace agent
