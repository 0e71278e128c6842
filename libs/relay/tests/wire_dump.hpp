/*
 * Turns requests and encoded buffers into short text that tests can compare as a whole. describe
 * works on a decoded RelayRequest, while the dump functions read FlatBuffers tables in place and
 * hand slots and names to field_list, which prints just the fields a table holds. dump_response
 * descends through dump_session, or through dump_message to dump_part. None of them checks bounds,
 * so the bytes must already form a valid buffer.
 */
#pragma once
// Readable one-line forms of requests and of encoded answers and events, so a failing case shows what differs.

#include <flatbuffers/flatbuffers.h>

#include <cstdint>
#include <string>
#include <vector>

#include "relay/messages.hpp"
#include "relay_messages_generated.h"

namespace relay::testing {

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when PermissionDecision grows.
inline std::string decision_name(PermissionDecision d) {
    switch (d) {
    case PermissionDecision::Approve: return "approve";
    case PermissionDecision::Always: return "always";
    case PermissionDecision::Reject: return "reject";
    }
    return "?";
}

// The body holds one alternative at a time, so only one of these tests sets the text. A missing id
// or text reads like an empty one, as in "Send(s1,)".
inline std::string describe(const RelayRequest& request) {
    std::string out;
    if (std::holds_alternative<RelayRequest::List>(request.body)) out = "List";
    if (auto* h = std::get_if<RelayRequest::History>(&request.body)) out = "History(" + h->session_id + ")";
    if (auto* s = std::get_if<RelayRequest::Send>(&request.body)) out = "Send(" + s->session_id + "," + s->text + ")";
    if (auto* p = std::get_if<RelayRequest::Permission>(&request.body))
        out = "Permission(" + p->session_id + "," + p->permission_id + "," + decision_name(p->decision) + ")";
    if (auto* s = std::get_if<RelayRequest::Subscribe>(&request.body)) out = "Subscribe(" + s->session_id + ")";
    // Tests presence and not length: a code that is set but empty still prints " pair_code=".
    if (request.pair_code) out += " pair_code=" + *request.pair_code;
    return out;
}

// Field presence and values as they sit in a buffer: absent fields are not named at all.
inline std::string field_list(const flatbuffers::Table* table, std::initializer_list<std::pair<int, const char*>> u8s,
                              std::initializer_list<std::pair<int, const char*>> f64s,
                              std::initializer_list<std::pair<int, const char*>> strings) {
    std::string out;
    auto add = [&out](const std::string& part) { out += (out.empty() ? "" : " ") + part; };
    // Fields print by type, bytes then doubles then strings, and not by slot: a message shows role
    // (slot 6) before id (slot 4).
    for (auto [slot, name] : u8s)
        if (table->CheckField(slot)) add(std::string(name) + "=" + std::to_string(table->GetField<std::uint8_t>(slot, 0)));
    for (auto [slot, name] : f64s)
        if (table->CheckField(slot)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%g", table->GetField<double>(slot, 0.0));
            add(std::string(name) + "=" + buf);
        }
    for (auto [slot, name] : strings)
        if (table->CheckField(slot)) add(std::string(name) + "='" + table->GetPointer<const flatbuffers::String*>(slot)->str() + "'");
    return out;
}

inline std::string dump_part(const wire::RelayPart* part) {
    // Generated tables inherit privately from flatbuffers::Table, so looking fields up by slot
    // takes a cast.
    auto t = reinterpret_cast<const flatbuffers::Table*>(part);
    return "{" + field_list(t, {}, {}, {{4, "type"}, {6, "text"}, {8, "meta"}}) + "}";
}

inline std::string dump_message(const wire::RelayMessage* message) {
    auto t = reinterpret_cast<const flatbuffers::Table*>(message);
    std::string out = "{" + field_list(t, {{6, "role"}}, {}, {{4, "id"}});
    // The pointer is null when the field is absent; a present but empty vector prints as parts=[].
    if (message->parts()) {
        out += " parts=[";
        for (auto* p : *message->parts()) out += dump_part(p);
        out += "]";
    }
    return out + "}";
}

inline std::string dump_session(const wire::RelaySessionInfo* row) {
    auto t = reinterpret_cast<const flatbuffers::Table*>(row);
    return "{" + field_list(t, {}, {{10, "updated_at"}, {12, "activity_at"}}, {{4, "id"}, {6, "title"}, {8, "project"}}) + "}";
}

inline std::string dump_response(const std::vector<std::uint8_t>& bytes) {
    auto* answer = flatbuffers::GetRoot<wire::RelayResponse>(bytes.data());
    auto t = reinterpret_cast<const flatbuffers::Table*>(answer);
    std::string out = field_list(t, {{4, "kind"}}, {}, {{10, "error"}});
    if (answer->sessions()) {
        // With kind 0 left out and no error, the text is still empty here and the list opens
        // without a leading space, as in "sessions=[]".
        out += (out.empty() ? "" : " ") + std::string("sessions=[");
        for (auto* row : *answer->sessions()) out += dump_session(row);
        out += "]";
    }
    if (answer->messages()) {
        out += (out.empty() ? "" : " ") + std::string("messages=[");
        for (auto* m : *answer->messages()) out += dump_message(m);
        out += "]";
    }
    return out;
}

inline std::string dump_event(const std::vector<std::uint8_t>& bytes) {
    auto t = reinterpret_cast<const flatbuffers::Table*>(flatbuffers::GetRoot<wire::RelayEvent>(bytes.data()));
    return field_list(t, {{8, "kind"}}, {}, {{4, "session_id"}, {6, "text"}, {10, "permission_id"}, {12, "detail"}});
}

}  // namespace relay::testing
