#pragma once
// The records that carry conversations through the system, with their JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vantorel_core/store/json_file.hpp"

namespace vantorel_core {

// Who wrote a message.
enum class ChatRole : std::uint8_t { User = 0, Assistant = 1 };

// What a message is to the model: something the user or the agent said, or a notice of the window's own (a
// compaction's progress, a listing), which is shown and stored but never sent to the model.
enum class MessageKind : std::uint8_t { Said = 0, Notice = 1 };

// One visible message of a conversation: {"role": "User"|"Assistant", "text": ...}, with "kind": "notice" on
// a notice. The notice of a completed compaction also holds its "summary", which stands for every message
// before the last "summary_keeps" messages ahead of the notice. Files written without these members read as
// messages said, with no summary.
struct ChatMessage {
    ChatRole role = ChatRole::User;
    std::string text;
    MessageKind kind = MessageKind::Said;
    std::optional<std::string> summary = std::nullopt;
    std::uint64_t summary_keeps = 0;

    bool operator==(const ChatMessage&) const = default;
};

// One entry of the session index. A session is identified by (project, label); `uuid` is its id.
struct SessionMeta {
    std::string project;
    std::string label;
    std::string uuid;
    std::uint64_t msg_count = 0;
    std::uint64_t updated_at = 0;

    bool operator==(const SessionMeta&) const = default;
};

// One session of the legacy sessions file (only ever read).
struct NamedSession {
    std::string project;
    std::string label;
    std::vector<ChatMessage> messages;
};

const char* chat_role_name(ChatRole role);

// JSON forms. The decoders raise DecodeError on anything that is not the record's form. A role reads as
// "User"/"Assistant" or as the one-key object {"User": null}.
Json chat_role_to_json(ChatRole role);
ChatRole decode_chat_role(const Json& value);
Json chat_message_to_json(const ChatMessage& message);
ChatMessage decode_chat_message(const Json& value);
Json chat_messages_to_json(const std::vector<ChatMessage>& messages);
std::vector<ChatMessage> decode_chat_messages(const Json& value);
Json session_meta_to_json(const SessionMeta& meta);
SessionMeta decode_session_meta(const Json& value);
NamedSession decode_named_session(const Json& value);

}  // namespace vantorel_core
