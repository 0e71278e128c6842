/*
 * Turns chat messages, session index entries and named sessions into Json and back. The encoders
 * build plain objects, while the decoders read fields through RecordReader, which takes an object
 * by key or an array by position. A missing required field or a value of the wrong type throws
 * DecodeError, so callers need a handler around a decode. The message list functions apply the
 * single-message ones to each element.
 */
#include "vantorel_core/store/chat_records.hpp"

namespace vantorel_core {

// These names are the stored form, and decode_chat_role matches them exactly, including case, so
// changing one makes saved messages unreadable.
const char* chat_role_name(ChatRole role) { return role == ChatRole::User ? "User" : "Assistant"; }

Json chat_role_to_json(ChatRole role) { return chat_role_name(role); }

// Accepts "User" as well as the one-member object {"User": null}. The size check comes before
// begin() is read, so an empty object throws instead.
ChatRole decode_chat_role(const Json& value) {
    std::string name;
    if (value.is_string()) {
        name = value.get<std::string>();
    } else if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
        name = value.begin().key();
    } else {
        throw DecodeError("role: wrong type");
    }
    if (name == "User") return ChatRole::User;
    if (name == "Assistant") return ChatRole::Assistant;
    throw DecodeError("role: unknown variant " + name);
}

Json chat_message_to_json(const ChatMessage& message) {
    Json out = Json::object();
    out["role"] = chat_role_to_json(message.role);
    out["text"] = message.text;
    // Written only where they say something, so a message said stays the two-member record older
    // readers know.
    if (message.kind == MessageKind::Notice) out["kind"] = "notice";
    // summary_keeps has a meaning only beside a summary, so the two are written together and
    // decode_chat_message ignores a count that stands alone.
    if (message.summary) {
        out["summary"] = *message.summary;
        out["summary_keeps"] = message.summary_keeps;
    }
    return out;
}

ChatMessage decode_chat_message(const Json& value) {
    // The key order is part of the format: the array ["User", "hi"] decodes as role and text by
    // position. New keys belong at the end.
    RecordReader record(value, {"role", "text", "kind", "summary", "summary_keeps"});
    ChatMessage message{decode_chat_role(record.required("role")), decode_string(record.required("text"))};
    // Null counts as absent, and a string other than "notice" leaves the default kind; a value
    // that is not a string throws.
    if (const Json* kind = record.find("kind"); kind != nullptr && !kind->is_null()) {
        if (decode_string(*kind) == "notice") message.kind = MessageKind::Notice;
    }
    if (const Json* summary = record.find("summary"); summary != nullptr && !summary->is_null()) {
        message.summary = decode_string(*summary);
        if (const Json* keeps = record.find("summary_keeps"); keeps != nullptr && !keeps->is_null())
            message.summary_keeps = decode_u64(*keeps);
    }
    return message;
}

Json chat_messages_to_json(const std::vector<ChatMessage>& messages) {
    Json out = Json::array();
    for (const ChatMessage& message : messages) out.push_back(chat_message_to_json(message));
    return out;
}

std::vector<ChatMessage> decode_chat_messages(const Json& value) {
    return decode_array<ChatMessage>(value, decode_chat_message);
}

Json session_meta_to_json(const SessionMeta& meta) {
    Json out = Json::object();
    out["project"] = meta.project;
    out["label"] = meta.label;
    out["uuid"] = meta.uuid;
    out["msg_count"] = meta.msg_count;
    out["updated_at"] = meta.updated_at;
    return out;
}

SessionMeta decode_session_meta(const Json& value) {
    RecordReader record(value, {"project", "label", "uuid", "msg_count", "updated_at"});
    // The values fill SessionMeta by position, so their order must follow its fields.
    return {decode_string(record.required("project")), decode_string(record.required("label")),
            decode_string(record.required("uuid")), decode_u64(record.required("msg_count")),
            decode_u64(record.required("updated_at"))};
}

NamedSession decode_named_session(const Json& value) {
    RecordReader record(value, {"project", "label", "messages"});
    return {decode_string(record.required("project")), decode_string(record.required("label")),
            decode_chat_messages(record.required("messages"))};
}

}  // namespace vantorel_core
