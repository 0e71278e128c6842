/*
 * Measures and trims the history by bytes, and tells image attachments by their file suffix.
 * Trimming drops whole user turns from the front until the rest fits or one turn is left.
 */
#include "agent/turn/prompt_text.hpp"

#include <array>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace agent {

namespace {

bool holds_text_part(const AgentMessage& message) {
    for (const MessagePart& part : message.parts) {
        if (std::holds_alternative<TextPart>(part))
            return true;
    }
    return false;
}

}  // namespace

// Judges by the name alone, with ASCII letters lowered, so Photo.PNG counts as an image.
bool is_image_attachment(std::string_view path) {
    std::string lower(path);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    static constexpr std::array<std::string_view, 5> kSuffixes = {".png", ".jpg", ".jpeg", ".gif", ".webp"};
    const std::string_view view(lower);
    for (std::string_view suffix : kSuffixes) {
        if (view.size() >= suffix.size() && view.substr(view.size() - suffix.size()) == suffix)
            return true;
    }
    return false;
}

std::size_t history_content_bytes(const std::vector<AgentMessage>& messages) {
    std::size_t total = 0;
    for (const AgentMessage& message : messages) {
        for (const MessagePart& part : message.parts) {
            if (const auto* text = std::get_if<TextPart>(&part)) {
                total += text->text.size();
            } else if (const auto* result = std::get_if<ToolResultPart>(&part)) {
                total += result->content.size();
            } else if (const auto* call = std::get_if<ToolUsePart>(&part)) {
                // Arguments count as serialized JSON; tool names, call ids and roles are not in
                // the total.
                total += call->arguments.dump().size();
            }
        }
    }
    return total;
}

// Each round drops the messages before the second prompt, so tool results go together with their
// calls. The return value counts prompts and first answers rather than messages: a prompt, a tool
// call, its result and the final answer are four messages erased but 2 counted.
std::size_t trim_history_to_bytes(std::vector<AgentMessage>& messages, std::size_t max_bytes) {
    std::size_t dropped = 0;
    while (history_content_bytes(messages) > max_bytes) {
        std::size_t seen = 0;
        std::size_t second = messages.size();
        for (std::size_t i = 0; i < messages.size(); ++i) {
            // The second prompt is never at index 0, so each round erases something and the loop
            // ends.
            if (messages[i].role == MessageRole::User && holds_text_part(messages[i]) && ++seen == 2) {
                second = i;
                break;
            }
        }
        if (second == messages.size())
            break;  // a single user turn left: it goes as it is, however large
        bool answered = false;
        for (std::size_t i = 0; i < second; ++i) {
            if (messages[i].role == MessageRole::User && holds_text_part(messages[i])) {
                ++dropped;
                answered = false;
            } else if (messages[i].role == MessageRole::Assistant && !answered) {
                ++dropped;
                answered = true;
            }
        }
        messages.erase(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(second));
    }
    return dropped;
}

}  // namespace agent
