/*
 * Translates between the relay's own structs and FlatBuffers bytes. Incoming bytes are first
 * verified field by field and only then read, because the generated accessors follow offsets
 * without checking bounds. Outgoing responses and events are built from the inside out, strings
 * and vectors before the table that refers to them, and then copied out of the builder. Events can
 * also be framed with a length prefix so that a reader can split a stream of them. No state is
 * kept between calls.
 */
#include "relay/wire_codec.hpp"

#include <flatbuffers/flatbuffers.h>

#include <cstring>
#include <limits>
#include <string>

#include "relay_messages_generated.h"
#include "base/utf8.hpp"

namespace relay {
namespace {

// The outermost message of every decoding failure; the check that failed travels as its cause.
constexpr const char* parse_failed = "request 파싱 실패";

// The verifier's limits: nesting, table count and the largest buffer a request may claim to be.
constexpr flatbuffers::uoffset_t max_depth = 64;
constexpr flatbuffers::uoffset_t max_tables = 1'000'000;
// Exclusive: a buffer of exactly this size is already refused.
constexpr std::size_t max_buffer = std::size_t{1} << 31;

vantorel_core::Error parse_error(std::string cause) {
    return vantorel_core::Error{parse_failed, {std::move(cause)}};
}

std::string field_trace(const char* field) { return std::string("RelayRequest.") + field; }

// Checks one optional string field the way the format's verifier does, and then its UTF-8, naming the check
// that failed. The verifier itself only says yes or no, so each of its steps is repeated here one by one.
std::optional<std::string> verify_string_field(flatbuffers::Verifier& verifier, const flatbuffers::Table& table,
                                               flatbuffers::voffset_t slot, const char* field,
                                               const std::uint8_t* buffer, std::size_t size) {
    // A field missing from the table passes here and gives a null pointer below, which counts as
    // valid.
    if (!table.VerifyOffset(verifier, slot))
        return "offset outside the buffer at " + field_trace(field);
    const auto* text = table.GetPointer<const flatbuffers::String*>(slot);
    if (text == nullptr) return std::nullopt;
    const auto start = static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(text) - buffer);
    if (!verifier.VerifyAlignment(start, sizeof(flatbuffers::uoffset_t)))
        return "misaligned string length at " + field_trace(field);
    // The length prefix must lie inside the buffer before it is read below.
    if (start + sizeof(flatbuffers::uoffset_t) > size)
        return "string length outside the buffer at " + field_trace(field);
    const std::size_t length = flatbuffers::ReadScalar<flatbuffers::uoffset_t>(buffer + start);
    // Position of the terminating NUL, one past the text. With start 40 and length 5, end is 49,
    // so the buffer needs at least 50 bytes.
    const std::size_t end = start + sizeof(flatbuffers::uoffset_t) + length;
    if (end > size) return "string outside the buffer at " + field_trace(field);
    // A string ending exactly at the buffer's end passes the check above but has no room for its
    // NUL; the size test must come first so that buffer[end] is not read out of bounds.
    if (end >= size || buffer[end] != '\0')
        return "string without its terminating NUL at " + field_trace(field);
    // Everything the verifier looks at has been checked above; its own verdict guards against a divergence.
    if (!verifier.VerifyString(text)) return "string rejected at " + field_trace(field);
    if (!vantorel_core::is_valid_utf8(std::string_view(text->c_str(), text->size())))
        return "string not valid UTF-8 at " + field_trace(field);
    return std::nullopt;
}

// A missing field and an empty one both come out as an empty string. The stored size is used, so
// NUL bytes inside the text are kept.
std::string read_text(const flatbuffers::String* text) {
    return text == nullptr ? std::string() : std::string(text->c_str(), text->size());
}

// Only the exact, case-sensitive words grant anything: a missing, misspelled or unknown response,
// "Approve" included, is a rejection.
PermissionDecision decision_of(const flatbuffers::String* response) {
    if (response == nullptr) return PermissionDecision::Reject;
    const std::string_view text(response->c_str(), response->size());
    if (text == "approve") return PermissionDecision::Approve;
    if (text == "always") return PermissionDecision::Always;
    return PermissionDecision::Reject;
}

struct StringField {
    flatbuffers::voffset_t slot;
    const char* name;
};

// Every string field that decode_relay_request reads must be listed here, or it would be read
// without its offset, length and UTF-8 having been checked. The names only serve the error text.
constexpr StringField request_strings[] = {
    {wire::RelayRequest::VT_SESSION_ID, "session_id"},
    {wire::RelayRequest::VT_TEXT, "text"},
    {wire::RelayRequest::VT_PERMISSION_ID, "permission_id"},
    {wire::RelayRequest::VT_RESPONSE, "response"},
    {wire::RelayRequest::VT_PAIR_CODE, "pair_code"},
};

// Returns nothing when the buffer may be read, otherwise the cause of the refusal. Each step
// relies on the one before: the root offset locates the table, and the table's start and vtable
// must be valid before its fields are looked up.
std::optional<std::string> verify_request(const std::uint8_t* buffer, std::size_t size) {
    if (size < sizeof(flatbuffers::uoffset_t)) return std::string("buffer shorter than 4 bytes");
    if (size >= max_buffer) return std::string("buffer larger than 2^31 bytes");
    flatbuffers::Verifier::Options options;
    options.max_depth = max_depth;
    options.max_tables = max_tables;
    options.check_alignment = true;
    flatbuffers::Verifier verifier(buffer, size, options);

    const auto root = verifier.VerifyOffset(0);
    // Zero can only mean failure, since the root offset itself occupies position 0.
    if (root == 0) return std::string("root offset outside the buffer");
    const auto* table = reinterpret_cast<const flatbuffers::Table*>(buffer + root);
    if (!table->VerifyTableStart(verifier))
        return std::string("table or vtable outside the buffer or misaligned at RelayRequest");
    // An absent kind passes as well; the accessor then supplies the schema's default.
    if (!table->VerifyField<std::uint8_t>(verifier, wire::RelayRequest::VT_KIND, 1))
        return "field outside the buffer at " + field_trace("kind");
    for (const auto& field : request_strings) {
        if (auto failure = verify_string_field(verifier, *table, field.slot, field.name, buffer, size))
            return failure;
    }
    // Closes the nesting level that VerifyTableStart opened.
    verifier.EndTable();
    return std::nullopt;
}

// Copies the finished buffer out of the builder.
std::vector<std::uint8_t> finished_bytes(flatbuffers::FlatBufferBuilder& builder) {
    // The builder fills its memory from the back, so the data starts at this pointer and not at
    // the start of its allocation. It is valid only after Finish.
    const auto* data = builder.GetBufferPointer();
    return std::vector<std::uint8_t>(data, data + builder.GetSize());
}

// The strings are created before the table because FlatBuffers does not allow another object to be
// started while a table is being built. The other write functions follow the same order.
flatbuffers::Offset<wire::RelaySessionInfo> write_session(flatbuffers::FlatBufferBuilder& builder,
                                                         const RelaySessionInfo& row) {
    const auto id = builder.CreateString(row.id);
    const auto title = builder.CreateString(row.title);
    const auto project = builder.CreateString(row.project);
    return wire::CreateRelaySessionInfo(builder, id, title, project, row.updated_at, row.activity_at);
}

flatbuffers::Offset<wire::RelayPart> write_part(flatbuffers::FlatBufferBuilder& builder, const RelayPart& part) {
    const auto type = builder.CreateString(part.type);
    const auto text = builder.CreateString(part.text);
    // Left null, the offset makes the builder omit the field, so a part without meta stays
    // distinct from one whose meta is empty.
    flatbuffers::Offset<flatbuffers::String> meta;
    if (part.meta) meta = builder.CreateString(*part.meta);
    return wire::CreateRelayPart(builder, type, text, meta);
}

flatbuffers::Offset<wire::RelayMessage> write_message(flatbuffers::FlatBufferBuilder& builder,
                                                     const RelayMessage& message) {
    const auto id = builder.CreateString(message.id);
    std::vector<flatbuffers::Offset<wire::RelayPart>> parts;
    parts.reserve(message.parts.size());
    for (const auto& part : message.parts) parts.push_back(write_part(builder, part));
    const auto part_list = builder.CreateVector(parts);
    return wire::CreateRelayMessage(builder, id, message.role, part_list);
}

}  // namespace

// The decoded request owns copies of its strings, so the input bytes may be released once this
// returns.
vantorel_core::Result<RelayRequest> decode_relay_request(std::span<const std::uint8_t> bytes) {
    if (auto failure = verify_request(bytes.data(), bytes.size())) return parse_error(std::move(*failure));
    const auto* request = flatbuffers::GetRoot<wire::RelayRequest>(bytes.data());

    RelayRequest decoded;
    std::string session_id = read_text(request->session_id());
    switch (request->kind()) {
    case 1:
        decoded.body = RelayRequest::History{std::move(session_id)};
        break;
    case 2:
        decoded.body = RelayRequest::Send{std::move(session_id), read_text(request->text())};
        break;
    case 3:
        decoded.body = RelayRequest::Permission{std::move(session_id), read_text(request->permission_id()),
                                                decision_of(request->response())};
        break;
    case 4:
        decoded.body = RelayRequest::Subscribe{std::move(session_id)};
        break;
    // Any kind outside 1 to 4 is taken as a list request: a kind of 9 is not an error. Its other
    // fields, apart from the pairing code, are ignored.
    default:
        decoded.body = RelayRequest::List{};
        break;
    }
    // An empty code counts as none and leaves pair_code unset. It is read for every kind, since
    // any request may carry one.
    if (const auto* code = request->pair_code(); code != nullptr && code->size() > 0)
        decoded.pair_code = read_text(code);
    return decoded;
}

// The body's type selects the kind number: 0 sessions, 1 history, 2 ok, 3 error. These are
// separate from the request kinds, where 3 is a permission answer. Zeros passed in place of a list
// are null offsets and leave that field out.
std::vector<std::uint8_t> encode_relay_response(const RelayResponse& answer) {
    flatbuffers::FlatBufferBuilder builder;
    // Scalars equal to their schema default are left out of the buffer, and the reader's accessor
    // fills them in.
    builder.ForceDefaults(false);
    flatbuffers::Offset<wire::RelayResponse> root;
    if (const auto* sessions = std::get_if<RelayResponse::Sessions>(&answer.body)) {
        std::vector<flatbuffers::Offset<wire::RelaySessionInfo>> rows;
        rows.reserve(sessions->sessions.size());
        for (const auto& row : sessions->sessions) rows.push_back(write_session(builder, row));
        const auto list = builder.CreateVector(rows);
        root = wire::CreateRelayResponse(builder, 0, list);
    } else if (const auto* history = std::get_if<RelayResponse::History>(&answer.body)) {
        std::vector<flatbuffers::Offset<wire::RelayMessage>> messages;
        messages.reserve(history->messages.size());
        for (const auto& message : history->messages) messages.push_back(write_message(builder, message));
        const auto list = builder.CreateVector(messages);
        root = wire::CreateRelayResponse(builder, 1, 0, list);
    } else if (std::holds_alternative<RelayResponse::Ok>(answer.body)) {
        root = wire::CreateRelayResponse(builder, 2);
    } else {
        // A new alternative in the body without its own branch above would end up here, and
        // std::get would throw.
        const auto& failure = std::get<RelayResponse::Error>(answer.body);
        const auto text = builder.CreateString(failure.text);
        root = wire::CreateRelayResponse(builder, 3, 0, 0, text);
    }
    builder.Finish(root);
    return finished_bytes(builder);
}

std::vector<std::uint8_t> encode_relay_event(const RelayEvent& event) {
    // Only a starting size that spares most reallocations; the permission strings are not counted,
    // and the builder grows when needed.
    flatbuffers::FlatBufferBuilder builder(64 + event.session_id.size() + event.text.size());
    builder.ForceDefaults(false);
    const auto session = builder.CreateString(event.session_id);
    const auto text = builder.CreateString(event.text);
    // Both stay null for an event without a permission, so the two fields are either both written
    // or both absent.
    flatbuffers::Offset<flatbuffers::String> permission_id;
    flatbuffers::Offset<flatbuffers::String> detail;
    if (event.permission) {
        permission_id = builder.CreateString(event.permission->permission_id);
        detail = builder.CreateString(event.permission->detail);
    }
    builder.Finish(wire::CreateRelayEvent(builder, session, text, event.kind, permission_id, detail));
    return finished_bytes(builder);
}

// Prefixes the encoded event with its length as four bytes, lowest byte first; the length does not
// count the prefix. A body of 300 bytes (0x012C) gives the prefix 2C 01 00 00 and a frame of 304
// bytes.
std::vector<std::uint8_t> frame_relay_event(const RelayEvent& event) {
    const auto body = encode_relay_event(event);
    const auto length = static_cast<std::uint32_t>(body.size());
    std::vector<std::uint8_t> frame(body.size() + 4);
    // Shifting instead of copying the integer keeps the byte order the same on every host; the
    // cast keeps the lowest eight bits of each shifted value.
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<std::uint8_t>(length >> (8 * i));
    std::memcpy(frame.data() + 4, body.data(), body.size());
    return frame;
}

}  // namespace relay
