/*
 * Answers a phone's questions about sessions from two stores: the program's own session index and
 * the transcripts of command-line agents. The id's prefix decides which store is asked. Own
 * sessions are found through the index, following renames, and their messages are then loaded by
 * project and label; command-line sessions are found by scanning and read from the path the scan
 * reports. Nothing is cached between calls, and an id that matches nothing gives an empty result.
 */
#include "relay_node/relay_sessions.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "relay_node/session_renames.hpp"
#include "vantorel_core/cli/cli_transcripts.hpp"
#include "vantorel_core/store/conversation_files.hpp"
#include "vantorel_core/store/session_store.hpp"

namespace vantorel {
namespace {

std::vector<relay::RelayMessage> relay_messages(const std::vector<vantorel_core::ChatMessage>& messages) {
    std::vector<relay::RelayMessage> out;
    out.reserve(messages.size());
    // The position becomes the message id, so the first message is "0", the second "1".
    for (std::size_t i = 0; i < messages.size(); ++i) out.push_back(relay_message_from_chat(i, messages[i]));
    return out;
}

std::vector<vantorel_core::ChatMessage> cli_session_messages(std::string_view session_id) {
    const auto sessions = vantorel_core::scan_cli_sessions(false);
    // The file to read comes from the matching scan entry, so an unknown id opens nothing.
    auto found = std::find_if(sessions.begin(), sessions.end(),
                              [&](const vantorel_core::CliSessionEntry& entry) { return entry.id == session_id; });
    if (found == sessions.end()) return {};
    return vantorel_core::read_cli_transcript_file(found->kind, found->path);
}

// The stored own session the id names: an id the phone listed before the session's retitle names the
// session under its newest label.
std::optional<vantorel_core::SessionMeta> own_session(std::string_view session_id) {
    vantorel_core::migrate_legacy_sessions();
    const auto index = vantorel_core::load_session_index();
    const std::vector<std::string> ids = relay_session_ids_along(session_id);
    // Walks from the last id to the first: for the ids A, B it looks for B and falls back to A
    // only when the index has no B.
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        auto found = std::find_if(index.begin(), index.end(),
                                  [&](const vantorel_core::SessionMeta& meta) { return meta.uuid == *id; });
        if (found != index.end()) return *found;
    }
    return std::nullopt;
}

std::vector<vantorel_core::ChatMessage> own_session_messages(std::string_view session_id) {
    // Messages are stored under project and label, not under the id, so the index entry has to be
    // found first.
    if (const std::optional<vantorel_core::SessionMeta> meta = own_session(session_id))
        return vantorel_core::load_session_messages(meta->project, meta->label);
    return {};
}

}  // namespace

bool names_cli_session(std::string_view id) {
    // Only the start of the id counts, and case matters: "claude:7" matches, "Claude:7" does not.
    return id.starts_with(relay_claude_prefix) || id.starts_with(relay_codex_prefix);
}

relay::RelaySessionInfo relay_session_from_meta(const vantorel_core::SessionMeta& meta) {
    const double at = static_cast<double>(meta.updated_at);
    // The index entry supplies a single time, which fills both time fields of the row.
    return relay::RelaySessionInfo{meta.uuid, meta.label, meta.project, at, at};
}

relay::RelayMessage relay_message_from_chat(std::size_t position, const vantorel_core::ChatMessage& message) {
    relay::RelayMessage out;
    out.id = std::to_string(position);
    out.parts.push_back(relay::RelayPart{"text", message.text, std::nullopt});
    // The role is sent as its bare number, so renumbering the roles would change what the phone
    // receives.
    out.role = static_cast<std::uint8_t>(message.role);
    return out;
}

std::vector<relay::RelaySessionInfo> relay_session_list() {
    vantorel_core::migrate_legacy_sessions();
    std::vector<relay::RelaySessionInfo> rows;
    for (const auto& meta : vantorel_core::load_session_index()) rows.push_back(relay_session_from_meta(meta));
    for (auto& entry : vantorel_core::scan_cli_sessions(true))
        rows.push_back(relay::RelaySessionInfo{std::move(entry.id), std::move(entry.title), std::move(entry.cwd),
                                               entry.modified, entry.modified});
    // Times 20, 30, 20 with ids b, c, a come out as c, a, b. The id settles equal times, so the
    // order does not hinge on which store a row came from.
    std::stable_sort(rows.begin(), rows.end(), [](const relay::RelaySessionInfo& a, const relay::RelaySessionInfo& b) {
        if (a.activity_at != b.activity_at) return a.activity_at > b.activity_at;
        return a.id < b.id;
    });
    // Cut only after sorting, so the oldest rows go: of 130, the 30 last in order are dropped.
    if (rows.size() > relay_session_list_limit) rows.resize(relay_session_list_limit);
    return rows;
}

bool relay_session_stored(std::string_view session_id) {
    if (names_cli_session(session_id)) {
        const auto sessions = vantorel_core::scan_cli_sessions(false);
        return std::any_of(sessions.begin(), sessions.end(),
                           [&](const vantorel_core::CliSessionEntry& entry) { return entry.id == session_id; });
    }
    // Goes through the rename lookup, so an id from before a retitle still counts as stored.
    return own_session(session_id).has_value();
}

// An unknown id and a session without messages both give an empty list; relay_session_stored tells
// them apart.
std::vector<relay::RelayMessage> relay_history_for(std::string_view session_id) {
    if (names_cli_session(session_id)) return relay_messages(cli_session_messages(session_id));
    return relay_messages(own_session_messages(session_id));
}

}  // namespace vantorel
