#pragma once
// What a send does to texts before a turn starts: which attachments are images, and the cut of the
// conversation copy a turn is handed.

#include <cstddef>
#include <string_view>
#include <vector>

#include "agent/conversation/messages.hpp"

namespace agent {

// True when the path, ASCII letters lower-cased, ends in ".png", ".jpg", ".jpeg", ".gif" or ".webp".
bool is_image_attachment(std::string_view path);

// The most bytes of message content a turn's copy of the conversation may hold.
inline constexpr std::size_t kTurnHistoryMaxBytes = 250000;

// The bytes of message content: text parts, tool results' contents and tool calls' arguments as JSON.
std::size_t history_content_bytes(const std::vector<AgentMessage>& messages);

// Cuts whole user turns from the oldest end while the content is above `max_bytes` and at least two
// user messages holding a text part are left: everything before the second such message goes. Returns how
// many of the messages a conversation shows went: each user message holding a text part, and each turn's
// answer (its assistant messages count as one, as the pane shows one answer per turn).
std::size_t trim_history_to_bytes(std::vector<AgentMessage>& messages,
                                  std::size_t max_bytes = kTurnHistoryMaxBytes);

}  // namespace agent
